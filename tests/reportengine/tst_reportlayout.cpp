// Layout of banded reports into pages: band fitting, groups, sub-reports, system
// variables, event handlers and the empty report.
#include "layoutfixture.h"

#include "reportengine/reportgroup.h"
#include "reportengine/reportline.h"
#include "reportengine/reportsubreport.h"
#include "reportengine/textmeasurer.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

class TestReportLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void detailBandsFillThePage_data();
    void detailBandsFillThePage();
    void emptyPipelineGivesOneBlankPage();
    void pageNOfMOnEveryPage();
    void groupHeaderAtPageBottomIsReprintedWithItsRows();
    void groupsStartNewPagesAndReprintHeaders();
    void subReportSpansThreePagesAcrossHeaderReopens();
    void handlersChangeVisibilityAndLineGeometry();
    void lineFollowingBandWidth();
    void textBreaksAtWordsCharactersAndReturns_data();
    void textBreaksAtWordsCharactersAndReturns();
    void printDateTimeFormat();
    void longTextBreaksIntoFullLines_data();
    void longTextBreaksIntoFullLines();
    void longLineShowsItsAlignedEnd_data();
    void longLineShowsItsAlignedEnd();
    void longWrappedTextStopsAtThePageEnd();
};

// Each row gives the page index and the top in millimetres for four detail bands. The body runs
// from 20 to 80 mm, so with 20 mm bands the third band ends exactly at 80.
void TestReportLayout::detailBandsFillThePage_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QList<double>>("tops");
    // The body is 60 mm: three 20 mm bands fill it exactly; a hair more pushes the third over.
    QTest::addRow("fits exactly") << 20.0 << QList<int>{0, 0, 0, 1} << QList<double>{20, 40, 60, 20};
    // At 20.001 mm the third band would end at 20 + 3 × 20.001 = 80.003 mm, past 80. It therefore
    // opens page 2 at 20, and the fourth band follows at 40.001.
    QTest::addRow("hair too tall") << 20.001 << QList<int>{0, 0, 1, 1} << QList<double>{20, 40.001, 20, 40.001};
}

void TestReportLayout::detailBandsFillThePage()
{
    QFETCH(double, height);
    QFETCH(QList<int>, pages);
    QFETCH(QList<double>, tops);
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, numberedRows(u"row"_s, 4));
    f.report.detail()->setHeight(height);
    LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    const PageModelPtr m = f.runner.generate();
    QCOMPARE(m->pageCount(), 2);
    for (int i = 0; i < 4; ++i) {
        const QString row = u"row"_s + QString::number(i + 1);
        QVERIFY2(textsOn(*m, pages.at(i)).contains(row), qPrintable(row));
        // The tops are compared as float so that rounding in sums such as 20 + 20.001 does not
        // fail the check.
        QCOMPARE(float(topOf(*m, pages.at(i), row)), float(tops.at(i)));
    }
    // Header on top, footer at the bottom of both pages.
    for (int p = 0; p < 2; ++p) {
        // The page header sits at 10 mm and the page-count text at 82 mm on both pages.
        QCOMPARE(topOf(*m, p, u"Header"_s), 10.0);
        QCOMPARE(float(topOf(*m, p, u"Página %1 de 2"_s.arg(p + 1))), 82.0f);
    }
}

// With no rows the report gives one page with no items at all, not even header or footer, and no
// band handler runs. The page keeps the fixture's 100 × 100 size.
void TestReportLayout::emptyPipelineGivesOneBlankPage()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, {});
    f.report.detail()->setHeight(10);
    LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    int handlerCalls = 0;
    connect(f.report.pageHeader(), &ReportBand::beforePrint, this, [&] { ++handlerCalls; });
    connect(f.report.detail(), &ReportBand::beforePrint, this, [&] { ++handlerCalls; });
    const PageModelPtr m = f.runner.generate();
    QCOMPARE(m->pageCount(), 1);
    QVERIFY(m->page(0).items.isEmpty());
    QCOMPARE(handlerCalls, 0);
    QCOMPARE(m->pageSize(), QSizeF(100, 100));
}

void TestReportLayout::pageNOfMOnEveryPage()
{
    LayoutFixture f;
    // Thirteen 10 mm rows at six per page fill pages of 6, 6 and 1, so three pages.
    f.rows.setRows({u"N"_s}, numberedRows(u"r"_s, 13));
    f.report.detail()->setHeight(10);
    LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    const PageModelPtr m = f.runner.generate();
    QCOMPARE(m->pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const QList<PageText> texts = m->texts(p);
        const auto it = std::find_if(texts.cbegin(), texts.cend(),
                                     [](const PageText &t) { return t.text.startsWith(u"Página"_s); });
        QVERIFY(it != texts.cend());
        QCOMPARE(it->text, u"Página %1 de 3"_s.arg(p + 1));
        QCOMPARE(it->alignment, int(Primitive::AlignRight));
        // Right-aligned: the line ends at the box's right edge.
        const TextLine &line = m->page(p).lines.at(m->page(p).items.at(it->item).data);
        QVERIFY(line.dx > 0);
        QVERIFY(line.dx < 40);
    }
}

// Trace: rows start at 20 mm. A's header takes 20–30, a1 takes 30–50, a2 takes 50–70, and B's
// header takes 70–80, filling the body, so b1's 20 mm no longer fit.
void TestReportLayout::groupHeaderAtPageBottomIsReprintedWithItsRows()
{
    LayoutFixture f;
    f.rows.setRows({u"G"_s, u"N"_s}, {{u"A"_s, u"a1"_s}, {u"A"_s, u"a2"_s}, {u"B"_s, u"b1"_s}});
    ReportGroup *g = f.report.addGroup(u"G"_s);
    g->setReprintHeader(true);
    g->header()->setHeight(10);
    LayoutFixture::fieldText(g->header(), u"G"_s);
    f.report.detail()->setHeight(20);
    LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    const PageModelPtr m = f.runner.generate();
    QCOMPARE(m->pageCount(), 2);
    QCOMPARE(textsOn(*m, 0), (QStringList{u"Header"_s, u"A"_s, u"a1"_s, u"a2"_s, u"B"_s, u"Página 1 de 2"_s}));
    // B's header fits exactly at the bottom; its row does not, and the header comes again.
    QCOMPARE(topOf(*m, 0, u"B"_s), 70.0);
    QCOMPARE(textsOn(*m, 1), (QStringList{u"Header"_s, u"B"_s, u"b1"_s, u"Página 2 de 2"_s}));
    // On page 2 the reprinted B header takes 20–30, and b1 starts at 30.
    QCOMPARE(topOf(*m, 1, u"B"_s), 20.0);
    QCOMPARE(topOf(*m, 1, u"b1"_s), 30.0);
}

// A's 10 mm header and two 20 mm rows fill 20–70, and a third row would end at 90. So a3 and a4
// move to page 2 under a reprinted header, with A's 5 mm footer at 70–75, and B starts page 3.
void TestReportLayout::groupsStartNewPagesAndReprintHeaders()
{
    LayoutFixture f;
    f.rows.setRows({u"G"_s, u"N"_s},
                   {{u"A"_s, u"a1"_s}, {u"A"_s, u"a2"_s}, {u"A"_s, u"a3"_s}, {u"A"_s, u"a4"_s}, {u"B"_s, u"b1"_s}});
    ReportGroup *g = f.report.addGroup(u"G"_s);
    g->setNewPage(true);
    g->setReprintHeader(true);
    g->header()->setHeight(10);
    LayoutFixture::fieldText(g->header(), u"G"_s);
    g->footer()->setHeight(5);
    auto *closing = LayoutFixture::fieldText(g->footer(), u"G"_s);
    closing->setName(u"closing"_s);
    f.report.detail()->setHeight(20);
    LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    int headerEvents = 0;
    connect(g->header(), &ReportBand::beforePrint, this, [&] { ++headerEvents; });

    const PageModelPtr m = f.runner.generate();
    QCOMPARE(m->pageCount(), 3);
    QCOMPARE(textsOn(*m, 0), (QStringList{u"Header"_s, u"A"_s, u"a1"_s, u"a2"_s, u"Página 1 de 3"_s}));
    // The footer shows the group's own value, not the next group's.
    QCOMPARE(textsOn(*m, 1), (QStringList{u"Header"_s, u"A"_s, u"a3"_s, u"a4"_s, u"A"_s, u"Página 2 de 3"_s}));
    QCOMPARE(topOf(*m, 1, u"a3"_s), 30.0);
    // A one-row group still gets its footer.
    QCOMPARE(textsOn(*m, 2), (QStringList{u"Header"_s, u"B"_s, u"b1"_s, u"B"_s, u"Página 3 de 3"_s}));
    // Three header events: A on page 1, its reprint on page 2 and B on page 3, so beforePrint
    // fires for reprints too.
    QCOMPARE(headerEvents, 3);

    // The outline gets one group node per group, on the page where that group starts, and none for
    // reprints.
    QStringList groupNodes;
    QList<int> groupPages;
    for (const OutlineNode &n : m->outline())
        if (n.kind == OutlineNode::GroupNode) {
            groupNodes << n.title;
            groupPages << n.page;
        }
    QCOMPARE(groupNodes, (QStringList{u"A"_s, u"B"_s}));
    QCOMPARE(groupPages, (QList<int>{0, 2}));
}

void TestReportLayout::subReportSpansThreePagesAcrossHeaderReopens()
{
    LayoutFixture f;
    f.rows.setRows({u"G"_s, u"N"_s}, {{u"A"_s, u"main1"_s}, {u"A"_s, u"main2"_s}});
    ReportGroup *g = f.report.addGroup(u"G"_s);
    g->setReprintHeader(true);
    g->header()->setHeight(5);
    LayoutFixture::fieldText(g->header(), u"G"_s);

    // The child pipeline is shared. The handler connected next refills it with the same 14 records
    // each time the group header prints, reprints included, yet the child keeps its place: page 2
    // goes on at c6.
    MemoryPipeline records({u"C"_s}, numberedRows(u"c"_s, 14));
    // As the product's query is reopened each time its header prints, even mid-table.
    connect(g->header(), &ReportBand::beforePrint, this, [&] { records.setRows(numberedRows(u"c"_s, 14)); });

    ReportBand *detail = f.report.detail();
    detail->setHeight(6);
    detail->setGrowing(true);
    auto *sub = detail->add<ReportSubReport>(u"sub"_s);
    sub->setGeometry(0, 0, 80, 5);
    sub->childReport()->setPipeline(&records);
    sub->childReport()->detail()->setHeight(10);
    LayoutFixture::fieldText(sub->childReport()->detail(), u"C"_s, 5);
    auto *after = detail->add<ReportDBText>(u"N"_s);
    after->setFieldName(u"N"_s);
    after->setGeometry(50, 0, 30, 5);

    const PageModelPtr m = f.runner.generate();
    // Body 60 mm, group header 5: page 1 holds 5 rows, each later page 5 more.
    QStringList seen;
    for (int p = 0; p < m->pageCount(); ++p)
        for (const QString &t : textsOn(*m, p))
            if (t.startsWith(u'c'))
                seen << t;
    QStringList expected;
    for (int run = 0; run < 2; ++run)
        for (int i = 1; i <= 14; ++i)
            expected << u"c"_s + QString::number(i);
    QCOMPARE(seen, expected);
    // The second table puts c1 on page 3 at 65–75, c2–c6 on page 4, c7–c11 on page 5 and c12–c14
    // on page 6, hence six pages.
    QCOMPARE(m->pageCount(), 6);
    QCOMPARE(textsOn(*m, 1).mid(0, 3), (QStringList{u"Header"_s, u"A"_s, u"c6"_s}));
    // Trace of the first table: page 1 has the header at 20–25 and c1–c5 at 25–75. Page 2 has
    // c6–c10 from 25. Page 3 has c11–c14 at 25–65, so c14's top is 55, and main2 with its c1
    // starts at 65.
    QCOMPARE(topOf(*m, 1, u"c6"_s), 25.0);
    QCOMPARE(topOf(*m, 2, u"c14"_s), 55.0);
    // The second main row starts below the end of the first one's table.
    QCOMPARE(topOf(*m, 2, u"main2"_s), 65.0);
    QCOMPARE(topOf(*m, 2, u"c1"_s), 65.0);
    // c1 appears only once on page 3, so the refill at that page's reprint did not start the first
    // table over.
    QCOMPARE(textsOn(*m, 2).count(u"c1"_s), 1);
}

// The records have types 1, 1, 2, 5, 5, 5. A row prints its type only when it differs from the one
// before. The separator starts at 0 with width 70 on a change, and at 20 with width 50 otherwise.
void TestReportLayout::handlersChangeVisibilityAndLineGeometry()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, {{u"main"_s}});
    MemoryPipeline records({u"T"_s}, {{u"1"_s}, {u"1"_s}, {u"2"_s}, {u"5"_s}, {u"5"_s}, {u"5"_s}});
    ReportBand *detail = f.report.detail();
    detail->setHeight(5);
    detail->setGrowing(true);
    auto *sub = detail->add<ReportSubReport>(u"sub"_s);
    sub->setGeometry(0, 0, 80, 5);
    sub->childReport()->setPipeline(&records);
    ReportBand *row = sub->childReport()->detail();
    row->setHeight(4);
    auto *type = LayoutFixture::fieldText(row, u"T"_s);
    auto *separator = row->add<ReportLine>(u"separator"_s);
    separator->setGeometry(20, 0, 10, 1);
    separator->setFollowsBandWidth(true);

    QString oldType, newType;
    connect(row, &ReportBand::beforePrint, this, [&] {
        newType = type->text();
        const bool changed = newType != oldType;
        type->setVisible(changed);
        // Following the band width is switched off on every call, before the left and the width
        // are set.
        separator->setFollowsBandWidth(false);
        separator->setLeft(changed ? 0 : 20);
        separator->setWidth(changed ? 70 : 50);
    });
    // afterPrint keeps the last printed type, which the next row's beforePrint reads.
    connect(row, &ReportBand::afterPrint, this, [&] { oldType = type->text(); });

    const PageModelPtr m = f.runner.generate();
    QCOMPARE(m->pageCount(), 1);
    QCOMPARE(textsOn(*m, 0), (QStringList{u"Header"_s, u"1"_s, u"2"_s, u"5"_s, u"Página 1 de 1"_s}));
    QList<double> starts, widths, ys;
    for (const Primitive &p : m->page(0).items)
        if (p.kind == Primitive::Line) {
            starts << p.x;
            widths << p.w;
            ys << p.y;
        }
    // Positions carry the band's 10 mm left offset, so 0 and 20 become 10 and 30. The changes at
    // rows 1, 3 and 4 give 10, 30, 10, 10, 30, 30.
    QCOMPARE(starts, (QList<double>{10, 30, 10, 10, 30, 30}));
    QCOMPARE(widths, (QList<double>{70, 50, 70, 70, 50, 50}));
    // Half a 0.75 pt pen in millimetres is about 0.132 mm. The second row starts at 20 + 4 = 24,
    // and its line lies half a pen width lower.
    const double half = 0.75 * 25.4 / 72 / 2;
    QCOMPARE(float(ys.at(1)), float(24 + half));
}

void TestReportLayout::lineFollowingBandWidth()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, {{u"x"_s}});
    f.report.detail()->setHeight(8);
    auto *across = f.report.detail()->add<ReportLine>(u"across"_s);
    across->setGeometry(5, 0, 10, 1);
    across->setFollowsBandWidth(true);
    auto *down = f.report.detail()->add<ReportLine>(u"down"_s);
    down->setGeometry(2, 0, 1, 1);
    down->setPosition(ReportLine::Position::Left);
    down->setFollowsBandHeight(true);
    const PageModelPtr m = f.runner.generate();
    QList<QRectF> lines;
    for (const Primitive &p : m->page(0).items)
        if (p.kind == Primitive::Line)
            lines << p.box();
    // "across" starts at 10 + 5 = 15 mm and its width is 90 − 15 = 75 mm. "down" starts at the
    // detail's top, 20 mm, and takes the band's 8 mm height.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(float(lines.at(0).x()), 15.0f);
    QCOMPARE(float(lines.at(0).width()), 75.0f);  // to the band's right edge at 90 mm
    QCOMPARE(float(lines.at(1).y()), 20.0f);
    QCOMPARE(float(lines.at(1).height()), 8.0f);
}

// Each row gives the text, the box width in mm, the wrap flag and the expected lines. A return
// breaks the line with or without wrap, as the crlf row shows.
void TestReportLayout::textBreaksAtWordsCharactersAndReturns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("carriage return") << u"Síntese de\rDesossa"_s << 50.0 << true
                                     << QStringList{u"Síntese de"_s, u"Desossa"_s};
    QTest::addRow("crlf") << u"um\r\ndois"_s << 50.0 << false << QStringList{u"um"_s, u"dois"_s};
    QTest::addRow("fits") << u"curto"_s << 50.0 << true << QStringList{u"curto"_s};
    QTest::addRow("words") << u"alpha beta gamma"_s << 18.0 << true << QStringList{u"alpha beta"_s, u"gamma"_s};
    // Expected lines left empty: broken between characters, every line within the box.
    QTest::addRow("long word") << u"ABCDEFGHIJKLMNOPQRSTU"_s << 15.0 << true << QStringList();
    QTest::addRow("no wrap") << u"alpha beta gamma"_s << 18.0 << false << QStringList{u"alpha beta gamma"_s};
}

void TestReportLayout::textBreaksAtWordsCharactersAndReturns()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, wrap);
    QFETCH(QStringList, lines);
    LayoutFixture f;
    f.rows.setRows({u"T"_s}, {{text}});
    f.report.detail()->setHeight(10);
    auto *t = LayoutFixture::fieldText(f.report.detail(), u"T"_s);
    t->setWidth(width);
    t->setHeight(6.35);
    t->setFont(u"Arial"_s, 8);
    t->setWordWrap(wrap);
    const PageModelPtr m = f.runner.generate();
    // Index 0 is the page header's text and index 1 this band's field, with its lines joined by
    // '\n'.
    const PageText printed = m->texts(0).at(1);
    const QStringList got = printed.text.split(u'\n');
    if (!lines.isEmpty()) {
        QCOMPARE(got, lines);
        return;
    }
    // A long word must break between characters: no character added or lost, no empty line, and
    // each line measured no wider than the box.
    QVERIFY(got.size() >= 2);
    QCOMPARE(got.join(QString()), text);
    const TextMeasurer measurer;
    const FontDescription font{u"Arial"_s, 8, false, false, 0, 0};
    for (const QString &line : got) {
        QVERIFY(!line.isEmpty());
        QVERIFY(measurer.width(font, line) <= width);
    }
}

void TestReportLayout::printDateTimeFormat()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, {{u"x"_s}});
    f.report.detail()->setHeight(8);
    auto *when = f.report.detail()->add<ReportSystemVariable>(u"when"_s);
    when->setKind(ReportSystemVariable::Kind::PrintDateTime);
    when->setDisplayFormat(u"dd/mm/yyyy hh:mm"_s);
    when->setGeometry(0, 0, 40, 5);
    const PageModelPtr m = f.runner.generate();
    QVERIFY(textsOn(*m, 0).contains(u"06/05/2024 07:08"_s));
}

namespace {
// Letters and digits, with a space before about one in `wordLength` characters (none
// when 0); random, so that no two lines measure alike.
QString randomText(qsizetype length, int wordLength)
{
    // The fixed seed gives the same text on every run; the 36 values map to digits 0–9 and letters
    // A–Z.
    QRandomGenerator random(213);
    QString s(length, Qt::Uninitialized);
    for (QChar &c : s) {
        const quint32 r = random.bounded(36u);
        c = QChar(r < 10 ? u'0' + r : u'A' + (r - 10));
    }
    // The first space goes at a random place below wordLength, then one follows every 2 to
    // wordLength + 1 characters, which is 2 to 13 for a wordLength of 12.
    if (wordLength > 0)
        for (qsizetype i = random.bounded(wordLength); i < length; i += 2 + random.bounded(wordLength))
            s[i] = u' ';
    return s;
}
} // namespace

// Lines of a long text are as full as the box allows, from the first character to the
// last; a text of any length breaks in time linear in its length.
void TestReportLayout::longTextBreaksIntoFullLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("one long code") << randomText(200000, 0);
    QTest::addRow("words") << randomText(200000, 12);
    // Replacing "7Q" with CR LF keeps the length and puts returns at random places.
    QTest::addRow("words and returns") << randomText(100000, 12).replace(u"7Q"_s, u"\r\n"_s);
}

void TestReportLayout::longTextBreaksIntoFullLines()
{
    QFETCH(QString, text);
    constexpr double width = 52.917;
    const TextMeasurer measurer;
    const int face = measurer.face(FontDescription{u"Arial"_s, 8, false, false, 0, 0});
    // The lines' texts are views into `text`; the offset below is taken by pointer difference and
    // relies on that.
    const QList<TextMeasurer::Line> lines = measurer.breakLines(face, text, width, true);
    QVERIFY(lines.size() > 1000);
    qsizetype pos = 0;
    for (const TextMeasurer::Line &line : lines) {
        const qsizetype at = line.text.data() - text.constData();
        // Between two lines only spaces, returns or line feeds may be skipped.
        QCOMPARE(text.mid(pos, at - pos).trimmed(), QString());  // only spaces or a return between
        QVERIFY(line.width <= width);
        // The stored width must equal a fresh measurement of the same line.
        QCOMPARE(line.width, measurer.width(face, line.text));
        pos = at + line.text.size();
        // The next word, or the next character of a word broken inside, would not fit.
        if (pos < text.size() && text.at(pos) != u'\r') {
            qsizetype next = pos;
            if (text.at(pos) == u' ') {
                while (next < text.size() && text.at(next) == u' ')
                    ++next;
                while (next < text.size() && text.at(next) != u' ' && text.at(next) != u'\r')
                    ++next;
            } else if (!line.text.contains(u' ')) {
                ++next;
            } else {
                QFAIL("a line with a space ends inside a word");
            }
            QVERIFY(measurer.width(face, QStringView(text).mid(at, next - at)) > width);
        }
    }
    // Every character is covered, up to the end of the text.
    QCOMPARE(pos, text.size());
}

// An unwrapped code far wider than its box keeps, at its aligned end, the part that shows.
void TestReportLayout::longLineShowsItsAlignedEnd_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addRow("left") << int(TextAlignment::Left);
    QTest::addRow("centre") << int(TextAlignment::Center);
    QTest::addRow("right") << int(TextAlignment::Right);
}

// The code has a million characters and no wrap. The kept text must stay under 0xffff characters,
// measure at least the box width, and be the code's start, middle or end according to the
// alignment.
void TestReportLayout::longLineShowsItsAlignedEnd()
{
    QFETCH(int, alignment);
    const QString code = randomText(1000000, 0);
    LayoutFixture f;
    f.rows.setRows({u"T"_s}, {{code}});
    auto *t = LayoutFixture::fieldText(f.report.detail(), u"T"_s);
    t->setGeometry(20, 0, 35.922, 3.44);
    t->setFont(u"Arial"_s, 8);
    t->setAlignment(TextAlignment(alignment));
    const PageModelPtr m = f.runner.generate();
    const PageText printed = m->texts(0).at(1);
    QVERIFY(printed.text.size() < 0xffff);
    const TextMeasurer measurer;
    QVERIFY(measurer.width(FontDescription{u"Arial"_s, 8, false, false, 0, 0}, printed.text) >= t->width());
    switch (TextAlignment(alignment)) {
    case TextAlignment::Left:
        QVERIFY(code.startsWith(printed.text));
        break;
    case TextAlignment::Center:
        // When centred, the kept part straddles the code's midpoint.
        QVERIFY(code.indexOf(printed.text) < code.size() / 2);
        QVERIFY(code.indexOf(printed.text) + printed.text.size() > code.size() / 2);
        break;
    case TextAlignment::Right:
        QVERIFY(code.endsWith(printed.text));
        break;
    }
}

// A long wrapped text in a box that does not grow keeps the lines that start on its page.
void TestReportLayout::longWrappedTextStopsAtThePageEnd()
{
    // In the default detail box, wrapped and not clipped, a million characters keep only the lines
    // that start on the page. The last kept line starts above 100 mm, and one more line would
    // start at or beyond it.
    const QString text = randomText(1000000, 12);
    LayoutFixture f;
    f.rows.setRows({u"T"_s}, {{text}});
    auto *t = LayoutFixture::fieldText(f.report.detail(), u"T"_s);
    t->setFont(u"Arial"_s, 8);
    t->setWordWrap(true);
    t->setClipped(false);
    const PageModelPtr m = f.runner.generate();
    const PageText printed = m->texts(0).at(1);
    const FontDescription &font = m->fonts().at(printed.font);
    const QStringList lines = printed.text.split(u'\n');
    // 100 mm is the fixture's page height, the size that emptyPipelineGivesOneBlankPage checks.
    const double pageHeight = 100;
    QVERIFY(printed.box.y() + double(lines.size() - 1) * font.lineHeight < pageHeight);
    QVERIFY(printed.box.y() + double(lines.size()) * font.lineHeight >= pageHeight);
    const TextMeasurer measurer;
    // The kept lines must be the first lines of the full break, measured with the font the layout
    // recorded.
    const QList<TextMeasurer::Line> all = measurer.breakLines(measurer.face(font), text, t->width(), true);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), all.at(i).text.toString());
}

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
