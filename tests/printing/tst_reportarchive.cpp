// Archive files of page models: round trip and every kind of bad file.
#include "layoutfixture.h"

#include "common/moduleerror.h"
#include "printing/pagerenderer.h"
#include "printing/reportarchive.h"
#include "printing/reportgroup.h"
#include "printing/reportline.h"
#include "printing/reportshape.h"

#include <QDataStream>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Built once per process by the static lambda and shared by every test, so callers must not change
// it through the pointer. Grouping by G with a new page per group gives two pages, one for A and
// one for B. The rows include accented text and a carriage return, and the bands draw a filled
// shape, centred text and a band-wide rule.
PageModelPtr sampleModel()
{
    static PageModelPtr model = [] {
        LayoutFixture f;
        f.rows.setRows({u"G"_s, u"N"_s}, {{u"A"_s, u"ação 1"_s}, {u"A"_s, u"linha\rdupla"_s}, {u"B"_s, u"b"_s}});
        ReportGroup *g = f.report.addGroup(u"G"_s);
        g->setNewPage(true);
        g->header()->setHeight(8);
        auto *shape = g->header()->add<ReportShape>(u"box"_s);
        shape->setGeometry(0, 1, 80, 6);
        shape->setBrushColor(Qt::lightGray);
        LayoutFixture::fieldText(g->header(), u"G"_s)->setAlignment(TextAlignment::Center);
        f.report.detail()->setHeight(12);
        LayoutFixture::fieldText(f.report.detail(), u"N"_s)->setHeight(10);
        f.report.detail()->add<ReportLine>(u"rule"_s)->setFollowsBandWidth(true);
        return f.report.generate();
    }();
    return model;
}

// The sample's archive after `change` altered a copy of its pages.
template<typename Change>
QByteArray alteredArchive(Change change)
{
    // Works on a local PageModel rather than through the shared pointer, so one data row's change
    // does not reach the others.
    PageModel m = *sampleModel();
    change(m);
    return ReportArchive::toBytes(m);
}

QImage render(const PageModel &m, int page)
{
    // The canvas has a fixed size and a white fill, so images of the loaded and original pages can
    // be compared pixel for pixel.
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    PageRenderer::render(p, m, page, 4.0);
    return image;
}
}

class TestReportArchive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripGivesTheSamePages();
    void badFilesGiveAClearError_data();
    void badFilesGiveAClearError();
    void absurdValuesAreRefused_data();
    void absurdValuesAreRefused();
    void unwritablePathReportsTheFileError();
};

void TestReportArchive::roundTripGivesTheSamePages()
{
    const PageModelPtr original = sampleModel();
    QCOMPARE(original->pageCount(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.raf"_s);
    ReportArchive::save(*original, path);
    const PageModel loaded = ReportArchive::load(path);
    // Equality is backed by two further checks: the outline count and the drawn pixels of every
    // page, so a difference that operator== misses still fails.
    QVERIFY(loaded == *original);
    QCOMPARE(loaded.outline().size(), original->outline().size());
    for (int p = 0; p < loaded.pageCount(); ++p)
        QCOMPARE(render(loaded, p), render(*original, p));
}

void TestReportArchive::badFilesGiveAClearError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The corrupt rows below are all cut from or altered in this valid archive.
    const QByteArray good = ReportArchive::toBytes(*sampleModel());
    QTest::addRow("empty file") << QByteArray() << u"not a report archive"_s;
    QTest::addRow("text file") << QByteArray("%PDF-1.4 hello") << u"not a report archive"_s;
    // Keeping only the first four bytes reports truncated, not "not a report archive", so the
    // magic must fit within those bytes.
    QTest::addRow("magic only") << good.left(4) << u"truncated"_s;
    QTest::addRow("cut in the header") << good.left(9) << u"truncated"_s;
    QTest::addRow("cut in the middle") << good.left(good.size() / 2) << u"truncated"_s;
    QTest::addRow("last byte missing") << good.left(good.size() - 1) << u"truncated"_s;
    QByteArray flipped = good;
    // XOR with 0x5a flips four bits of the middle byte. The length stays right, yet the reader
    // must still report damage.
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x5a);
    QTest::addRow("damaged byte") << flipped << u"damaged"_s;
    QByteArray future = good;
    // Setting bytes 4 and 5 to 0 and 9 must read as version 9, so the version sits there as a
    // 16-bit value with its high byte first.
    future[4] = 0;
    future[5] = 9;
    QTest::addRow("other version") << future << u"version 9 is not supported"_s;
}

void TestReportArchive::badFilesGiveAClearError()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.raf"_s);
    QFile file(path);
    // The bytes go through a real file because the test checks load(path) together with its error.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    try {
        ReportArchive::load(path);
        QFAIL("a bad archive was accepted");
    } catch (const ModuleError &e) {
        // The check is contains, not equals, so the message may carry more around the expected
        // phrase.
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// Well-formed archives whose sizes, fonts or positions no report has: refused on reading,
// before a viewer or printer could turn them into undefined pixel arithmetic or gigabytes.
void TestReportArchive::absurdValuesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Builds a copy of the sample that differs only in its page size.
    auto pageSize = [](double w, double h) { return alteredArchive([=](PageModel &m) { m.setPageSize({w, h}); }); };
    QTest::addRow("NaN page width") << pageSize(nan, 210);
    QTest::addRow("infinite page height") << pageSize(297, inf);
    // Finite and positive, yet refused: a 5000 mm height must exceed the size limit the reader
    // applies.
    QTest::addRow("page 1 x 5000 mm") << pageSize(1, 5000);
    QTest::addRow("zero page width") << pageSize(0, 210);
    QTest::addRow("negative page height") << pageSize(297, -210);
    // Changes the sample's first font, so the sample must have at least one.
    QTest::addRow("NaN font size") << alteredArchive([=](PageModel &m) { m.fontsForBuild()[0].pointSize = nan; });
    QTest::addRow("zero font size") << alteredArchive([](PageModel &m) { m.fontsForBuild()[0].pointSize = 0; });
    QTest::addRow("huge font size") << alteredArchive([](PageModel &m) { m.fontsForBuild()[0].pointSize = 1e9; });
    QTest::addRow("infinite line height") << alteredArchive([=](PageModel &m) { m.fontsForBuild()[0].lineHeight = inf; });
    QTest::addRow("NaN pen width") << alteredArchive([=](PageModel &m) {
        // Appends a new pen instead of changing an existing one, so the bad value is the only
        // thing that differs.
        m.pensForBuild().append(PenStyle{0xff000000, float(nan)});
    });
    QTest::addRow("NaN x") << alteredArchive([=](PageModel &m) { m.pageForBuild(0).items[0].x = float(nan); });
    QTest::addRow("infinite height") << alteredArchive([=](PageModel &m) { m.pageForBuild(0).items[0].h = float(inf); });
    // 1e30 is a finite float, refused only because it lies far outside any page.
    QTest::addRow("far-away y") << alteredArchive([](PageModel &m) { m.pageForBuild(0).items[0].y = 1e30f; });
    QTest::addRow("NaN line offset") << alteredArchive([=](PageModel &m) { m.pageForBuild(0).lines[0].dx = float(nan); });
    QTest::addRow("NaN outline position") << alteredArchive([=](PageModel &m) { m.outlineForBuild()[0].y = nan; });
}

void TestReportArchive::absurdValuesAreRefused()
{
    QFETCH(QByteArray, bytes);
    try {
        ReportArchive::fromBytes(bytes);
        QFAIL("an archive with absurd values was accepted");
    } catch (const ModuleError &e) {
        // Every absurd value must give exactly the same message as damaged bytes, not a message of
        // its own.
        QCOMPARE(e.message(), u"The report archive is truncated or damaged."_s);
    }
}

void TestReportArchive::unwritablePathReportsTheFileError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing/folder/report.raf"_s);
    // The path runs through two folders that do not exist, so saving must throw.
    QVERIFY_THROWS_EXCEPTION(ModuleError, ReportArchive::save(*sampleModel(), path));
    // After the failure the temporary folder must be empty: no folders created and no partial
    // file.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

QTEST_MAIN(TestReportArchive)
#include "tst_reportarchive.moc"
