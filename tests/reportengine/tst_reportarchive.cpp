// Archive files of page models: round trip and every kind of bad file.
#include "layoutfixture.h"

#include "common/moduleerror.h"
#include "reportengine/archivecodec.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/reportarchive.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportline.h"
#include "reportengine/reportshape.h"

#include <QtEndian>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <limits>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {
// Lays out a two-group report once and hands every caller the same shared model. Groups A and B
// each start a new page, so the model has two pages. It carries a shaded box, a centred group
// text, a row value with a carriage return and a line that follows the band width.
PageModelPtr sampleModel()
{
    // A function-local static set up by a lambda runs once per test process, so a test that alters
    // the sample must work on a copy, as alteredArchive does, or later tests would see the change.
    static PageModelPtr model = [] {
        LayoutFixture f;
        f.report.setTitle(u"Relatório de teste"_s);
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
        return f.runner.generate();
    }();
    return model;
}

// The sample's archive after `change` altered a copy of its pages.
template<typename Change>
QByteArray alteredArchive(Change change)
{
    // Dereferencing copies the shared sample, so the change never reaches the model that
    // sampleModel() returns.
    PageModel m = *sampleModel();
    change(m);
    return ReportArchive::toBytes(m);
}

// A first-version file of sampleModel(), as that version's writer wrote it: one payload
// with every table and page, and its CRC-16.
QByteArray version1Bytes()
{
    // PE_ARCHIVE_V1_PATH is a macro that gives the stored file's path. A missing or unreadable
    // file stops the whole test process through qFatal instead of failing one row.
    QFile file(QStringLiteral(PE_ARCHIVE_V1_PATH));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", PE_ARCHIVE_V1_PATH);
    return file.readAll();
}

// The second version's file: as the current one, but its tables end at the outline, without
// the title and the outline's visibility.
QByteArray version2Bytes(const PageModel &m)
{
    // The file is framed as a header (a 32-bit magic and the 16-bit version 2), then a tables
    // block that also holds the page count, one block per page, an index block of page offsets,
    // and last the index block's offset as 8 big-endian bytes.
    QByteArray out;
    // Appends a 32-bit value in big-endian order; it is used for block lengths and checksums.
    const auto word = [&out](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        out.append(bytes, 4);
    };
    // Each block is its length word, then the payload, then the payload's zlib crc32, so every
    // block can be checked on its own.
    const auto block = [&](const std::function<void(QDataStream &)> &fill) {
        QByteArray payload;
        QDataStream s(&payload, QIODevice::WriteOnly);
        // Pinning the QDataStream version keeps the encoded bytes the same whichever Qt version
        // runs the test.
        s.setVersion(QDataStream::Qt_6_4);
        fill(s);
        word(quint32(payload.size()));
        out.append(payload);
        word(quint32(crc32(0, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size()))));
    };
    // QDataStream writes big-endian by default. The magic takes bytes 0 to 3 and the version bytes
    // 4 and 5, which the "other version" row of badFilesGiveAClearError_data overwrites.
    QDataStream head(&out, QIODevice::WriteOnly);
    head << quint32(0x50455241) << quint16(2);
    block([&](QDataStream &s) {
        // The title is cleared on a copy before the tables are written, so the name at the end of
        // the tables is the one an untitled model writes.
        PageModel tables = m;
        tables.setTitle(QString());
        QByteArray current;
        QDataStream c(&current, QIODevice::WriteOnly);
        c.setVersion(QDataStream::Qt_6_4);
        ArchiveCodec::writeTables(c, tables);
        // What the third version adds: the title (as the document name) and a flag.
        current.chop(4 + 2 * tables.documentName().size() + 1);
        // The chop above assumes the tables end in the document name as a QString (a 32-bit length
        // plus two bytes per UTF-16 unit) and then a one-byte flag. For example, a six-character
        // name drops 4 + 12 + 1 = 17 bytes.
        s.writeRawData(current.constData(), int(current.size()));
        // The page count follows the tables inside the same block.
        s << quint32(m.pageCount());
    });
    QList<quint64> offsets;
    for (int i = 0; i < m.pageCount(); ++i) {
        // Each offset is recorded before its block is appended, so it points at that page block's
        // length word, counted from the start of the file.
        offsets << quint64(out.size());
        block([&](QDataStream &s) { ArchiveCodec::writePage(s, m.page(i)); });
    }
    const auto index = quint64(out.size());
    block([&](QDataStream &s) {
        s << quint32(offsets.size());
        for (const quint64 o : std::as_const(offsets))
            s << o;
    });
    // The last 8 bytes hold the position where the index block starts, in big-endian order; the
    // trailer has no checksum of its own.
    char trailer[8];
    qToBigEndian(index, trailer);
    out.append(trailer, 8);
    return out;
}

// QVERIFY and QCOMPARE return from this helper only. The calling test goes on after a failed
// write, although Qt Test still records the failure.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A fixed 400 × 400 white image makes two renders comparable pixel for pixel with QImage's
// operator==.
QImage render(const PageModel &m, int page)
{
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
    void firstVersionArchivesStillOpen();
    void earlierVersionsOpenWithoutTheirOutline_data();
    void earlierVersionsOpenWithoutTheirOutline();
    void openingReadsOnlyThePagesShown();
};

// Saves the sample to a file and loads it back. Three things must agree: operator== on the two
// models, the outline's size and every page's pixels.
void TestReportArchive::roundTripGivesTheSamePages()
{
    const PageModelPtr original = sampleModel();
    // Two pages, because group B's new-page setting breaks after group A.
    QCOMPARE(original->pageCount(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.raf"_s);
    ReportArchive::save(*original, path);
    const PageModel loaded = ReportArchive::load(path);
    QVERIFY(loaded == *original);
    QCOMPARE(loaded.outline().size(), original->outline().size());
    for (int p = 0; p < loaded.pageCount(); ++p)
        QCOMPARE(render(loaded, p), render(*original, p));
}

// Each row pairs a file's bytes with a part of the expected error message. Foreign bytes give "not
// a report file", any cut from the magic onward gives "truncated", a changed byte gives "damaged",
// and a changed version word names that version.
void TestReportArchive::badFilesGiveAClearError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = ReportArchive::toBytes(*sampleModel());
    QTest::addRow("empty file") << QByteArray() << u"não é um arquivo de relatório"_s;
    QTest::addRow("text file") << QByteArray("%PDF-1.4 hello") << u"não é um arquivo de relatório"_s;
    QTest::addRow("magic only") << good.left(4) << u"truncado"_s;
    // Nine bytes keep the 4-byte magic, the 2-byte version and three bytes after them.
    QTest::addRow("cut in the header") << good.left(9) << u"truncado"_s;
    QTest::addRow("cut in the middle") << good.left(good.size() / 2) << u"truncado"_s;
    QTest::addRow("last byte missing") << good.left(good.size() - 1) << u"truncado"_s;
    QByteArray flipped = good;
    // XOR with 0x5a flips four bits, so the middle byte always takes a different value.
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x5a);
    QTest::addRow("damaged byte") << flipped << u"danificado"_s;
    QByteArray future = good;
    // Bytes 4 and 5 hold the version as a big-endian 16-bit number, so 0 and 9 make version 9.
    future[4] = 0;
    future[5] = 9;
    QTest::addRow("other version") << future << u"A versão 9 do arquivo de relatório não é suportada"_s;
}

// Loads through the path-based API, and contains() lets the message carry more text around the
// expected part.
void TestReportArchive::badFilesGiveAClearError()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.raf"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    try {
        ReportArchive::load(path);
        QFAIL("a bad archive was accepted");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// Well-formed archives whose sizes, fonts or positions no report has: refused on reading,
// before a viewer or printer could turn them into undefined pixel arithmetic or gigabytes.
void TestReportArchive::absurdValuesAreRefused_data()
{
    // Every row starts from the valid sample and changes one value. The archive is written with
    // the current writer and must be refused when read back.
    QTest::addColumn<QByteArray>("bytes");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto pageSize = [](double w, double h) { return alteredArchive([=](PageModel &m) { m.setPageSize({w, h}); }); };
    QTest::addRow("NaN page width") << pageSize(nan, 210);
    QTest::addRow("infinite page height") << pageSize(297, inf);
    // Both sides are finite and positive, yet the size is refused, so the check goes beyond sign
    // and finiteness.
    QTest::addRow("page 1 x 5000 mm") << pageSize(1, 5000);
    QTest::addRow("zero page width") << pageSize(0, 210);
    QTest::addRow("negative page height") << pageSize(297, -210);
    QTest::addRow("NaN font size") << alteredArchive([=](PageModel &m) { m.fontsForBuild()[0].pointSize = nan; });
    QTest::addRow("zero font size") << alteredArchive([](PageModel &m) { m.fontsForBuild()[0].pointSize = 0; });
    QTest::addRow("huge font size") << alteredArchive([](PageModel &m) { m.fontsForBuild()[0].pointSize = 1e9; });
    QTest::addRow("infinite line height") << alteredArchive([=](PageModel &m) { m.fontsForBuild()[0].lineHeight = inf; });
    QTest::addRow("NaN pen width") << alteredArchive([=](PageModel &m) {
        // A pen is appended rather than altered, so the NaN width sits in the pen table whether or
        // not any item draws with it.
        m.pensForBuild().append(PenStyle{0xff000000, float(nan)});
    });
    QTest::addRow("NaN x") << alteredArchive([=](PageModel &m) { m.pageForBuild(0).items[0].x = float(nan); });
    QTest::addRow("infinite height") << alteredArchive([=](PageModel &m) { m.pageForBuild(0).items[0].h = float(inf); });
    QTest::addRow("far-away y") << alteredArchive([](PageModel &m) { m.pageForBuild(0).items[0].y = 1e30f; });
    QTest::addRow("NaN line offset") << alteredArchive([=](PageModel &m) { m.pageForBuild(0).lines[0].dx = float(nan); });
    QTest::addRow("NaN outline position") << alteredArchive([=](PageModel &m) { m.outlineForBuild()[0].y = nan; });
}

// Every absurd value must give, compared in full, the same message a truncated or damaged file
// gives.
void TestReportArchive::absurdValuesAreRefused()
{
    QFETCH(QByteArray, bytes);
    try {
        ReportArchive::fromBytes(bytes);
        QFAIL("an archive with absurd values was accepted");
    } catch (const ModuleError &e) {
        QCOMPARE(e.message(), u"O arquivo de relatório está truncado ou danificado."_s);
    }
}

// The parent folders do not exist. save must throw ModuleError and leave the temporary directory
// empty, with no partial file behind.
void TestReportArchive::unwritablePathReportsTheFileError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing/folder/report.raf"_s);
    QVERIFY_THROWS_EXCEPTION(ModuleError, ReportArchive::save(*sampleModel(), path));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The stored file must hold version 1 in its 16-bit big-endian word at offset 4. load, open and
// fromBytes must each give the sample without its title and with its outline hidden.
void TestReportArchive::firstVersionArchivesStillOpen()
{
    const PageModelPtr original = sampleModel();
    const QByteArray version1 = version1Bytes();
    QCOMPARE(qFromBigEndian<quint16>(version1.constData() + 4), quint16(1));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"old.raf"_s);
    writeFile(path, version1);
    // Without the title and the outline the file does not hold.
    PageModel expected = *original;
    expected.setTitle(QString());
    expected.setOutlineVisible(false);
    QVERIFY(ReportArchive::load(path) == expected);
    const PageModelPtr opened = ReportArchive::open(path);
    QVERIFY(*opened == expected);
    QVERIFY(ReportArchive::fromBytes(version1) == expected);

    // Its checks hold as they did.
    QByteArray damaged = version1;
    // One changed byte in the middle and one byte cut from the end must both still be refused.
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x5a);
    QVERIFY_THROWS_EXCEPTION(ModuleError, ReportArchive::fromBytes(damaged));
    QVERIFY_THROWS_EXCEPTION(ModuleError, ReportArchive::fromBytes(version1.chopped(1)));
}

// Earlier archives titled their outline with the engine's internal names ("Report", a
// group's break value, "ppSubReport1"): they open with their pages and without an outline
// to show, under their document name. The current version keeps the title and the outline.
void TestReportArchive::earlierVersionsOpenWithoutTheirOutline_data()
{
    // Version 1 comes from the stored file and version 2 from version2Bytes; both must open titled
    // "Report" with the outline hidden. The current writer's bytes must keep the sample's title
    // and its visible outline.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("outlineVisible");
    const PageModelPtr original = sampleModel();
    QTest::addRow("version 1") << version1Bytes() << u"Report"_s << false;
    QTest::addRow("version 2") << version2Bytes(*original) << u"Report"_s << false;
    QTest::addRow("current") << ReportArchive::toBytes(*original) << u"Relatório de teste"_s << true;
}

// Whatever the version, the opened pages must draw exactly as the sample's do; only the title and
// the outline's visibility may differ.
void TestReportArchive::earlierVersionsOpenWithoutTheirOutline()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(bool, outlineVisible);
    const PageModelPtr original = sampleModel();
    QVERIFY(original->outlineVisible());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.raf"_s);
    writeFile(path, bytes);
    const PageModelPtr opened = ReportArchive::open(path);
    QCOMPARE(opened->title(), title);
    QCOMPARE(opened->outlineVisible(), outlineVisible);
    QCOMPARE(opened->pageCount(), original->pageCount());
    for (int p = 0; p < opened->pageCount(); ++p)
        QCOMPARE(render(*opened, p), render(*original, p));
}

// A page index lets a viewer show a page of a large archive at once: only the pages asked
// for are read, each checked then. A damaged page fails when it is shown, and reading the
// whole archive refuses it.
void TestReportArchive::openingReadsOnlyThePagesShown()
{
    // Sixty rows of 10 mm in the 60 mm body fit six to a page, so they make 10 pages.
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, numberedRows(u"linha "_s, 60));
    f.report.detail()->setHeight(10);
    LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    const PageModelPtr original = f.runner.generate();
    QCOMPARE(original->pageCount(), 10);
    QByteArray bytes = ReportArchive::toBytes(*original);
    // Damage the last page's text: the pages are stored in order, the index after them.
    const qsizetype at = bytes.lastIndexOf(QByteArray("l\0i\0n\0h\0a", 9));
    QVERIFY(at > bytes.size() / 2);
    // Changing one letter alters only page 10's stored bytes and leaves the file's size and every
    // offset as they were.
    bytes[at] = 'L';
    QTemporaryDir dir;
    const QString path = dir.filePath(u"large.raf"_s);
    writeFile(path, bytes);

    // Opening reads the page index but not page 10, so it succeeds. Pages 1 and 9 read correctly,
    // page 10 throws only when accessed, and load, which reads every page, refuses the file.
    const PageModelPtr opened = ReportArchive::open(path);
    QCOMPARE(opened->pageCount(), 10);
    QCOMPARE(textsOn(*opened, 0), textsOn(*original, 0));
    QCOMPARE(textsOn(*opened, 8), textsOn(*original, 8));
    try {
        opened->page(9);
        QFAIL("a damaged page was accepted");
    } catch (const ModuleError &e) {
        QCOMPARE(e.message(), u"O arquivo de relatório está truncado ou danificado."_s);
    }
    QVERIFY_THROWS_EXCEPTION(ModuleError, ReportArchive::load(path));
}

QTEST_MAIN(TestReportArchive)
#include "tst_reportarchive.moc"
