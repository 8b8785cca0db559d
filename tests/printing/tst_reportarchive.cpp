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

using namespace Qt::StringLiterals;

namespace {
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
    QVERIFY(loaded == *original);
    QCOMPARE(loaded.outline().size(), original->outline().size());
    for (int p = 0; p < loaded.pageCount(); ++p)
        QCOMPARE(render(loaded, p), render(*original, p));
}

void TestReportArchive::badFilesGiveAClearError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = ReportArchive::toBytes(*sampleModel());
    QTest::addRow("empty file") << QByteArray() << u"not a report archive"_s;
    QTest::addRow("text file") << QByteArray("%PDF-1.4 hello") << u"not a report archive"_s;
    QTest::addRow("magic only") << good.left(4) << u"truncated"_s;
    QTest::addRow("cut in the header") << good.left(9) << u"truncated"_s;
    QTest::addRow("cut in the middle") << good.left(good.size() / 2) << u"truncated"_s;
    QTest::addRow("last byte missing") << good.left(good.size() - 1) << u"truncated"_s;
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x5a);
    QTest::addRow("damaged byte") << flipped << u"damaged"_s;
    QByteArray future = good;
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

void TestReportArchive::unwritablePathReportsTheFileError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing/folder/report.raf"_s);
    QVERIFY_THROWS_EXCEPTION(ModuleError, ReportArchive::save(*sampleModel(), path));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

QTEST_MAIN(TestReportArchive)
#include "tst_reportarchive.moc"
