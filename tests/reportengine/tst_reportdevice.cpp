// The device a report names: each name, in any letter case, goes to one implementation;
// another name is refused with the module's message and the device stays as it was; and
// the screen without a viewer shows a preview only for the host's print command.
#include "layoutfixture.h"

#include "common/moduleerror.h"
#include "reportengine/archivedevice.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/printerdevice.h"
#include "reportengine/reportdevicefactory.h"
#include "reportengine/screendevice.h"

#include <QTest>
#include <typeinfo>

using namespace Qt::StringLiterals;

class TestReportDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachNameHasOneImplementation_data();
    void eachNameHasOneImplementation();
    void otherNamesAreRefused_data();
    void otherNamesAreRefused();
    void screenWithoutViewerPreviewsOnlyWhenPrinted();
};

// Every accepted name, in any letter case, must come back in one canonical spelling. It must also
// make the factory build the expected class, identified by its typeid name.
void TestReportDevice::eachNameHasOneImplementation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QByteArray>("implementation");
    const QByteArray screen = typeid(ScreenDevice).name(), printer = typeid(PrinterDevice).name();
    const QByteArray pdf = typeid(PdfDevice).name(), archive = typeid(ArchiveDevice).name();
    QTest::addRow("Screen") << u"Screen"_s << u"Screen"_s << screen;
    QTest::addRow("screen") << u"screen"_s << u"Screen"_s << screen;
    QTest::addRow("Printer") << u"Printer"_s << u"Printer"_s << printer;
    QTest::addRow("PRINTER") << u"PRINTER"_s << u"Printer"_s << printer;
    QTest::addRow("PDF") << u"PDF"_s << u"PDF"_s << pdf;
    QTest::addRow("pdf") << u"pdf"_s << u"PDF"_s << pdf;
    QTest::addRow("Archive") << u"Archive"_s << u"Archive"_s << archive;
    QTest::addRow("aRCHIVE") << u"aRCHIVE"_s << u"Archive"_s << archive;
}

// Both typeid names come from the same process, so their implementation-defined spelling does not
// matter to the comparison.
void TestReportDevice::eachNameHasOneImplementation()
{
    QFETCH(QString, name);
    QFETCH(QString, deviceType);
    QFETCH(QByteArray, implementation);
    Report report;
    report.setDeviceType(name);
    QCOMPARE(report.deviceType(), deviceType);
    const std::unique_ptr<ReportDevice> device = ReportDeviceFactory::create(report.deviceKind());
    QCOMPARE(QByteArray(typeid(*device).name()), implementation);
}

// The names are neither trimmed nor translated: an empty name, a Portuguese word, a trailing space
// and an unknown format are all refused.
void TestReportDevice::otherNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("empty") << QString();
    QTest::addRow("Portuguese") << u"Impressora"_s;
    QTest::addRow("trailing space") << u"PDF "_s;
    QTest::addRow("a data file") << u"XLSX"_s;
}

void TestReportDevice::otherNamesAreRefused()
{
    QFETCH(QString, name);
    Report report;
    // Archive is set first so the test can show that a refused name leaves the device as it was.
    // The message quotes the refused name exactly as given.
    report.setDeviceType(u"Archive"_s);
    try {
        report.setDeviceType(name);
        QFAIL("the name was taken");
    } catch (const ModuleError &e) {
        QCOMPARE(e.message(), u"Dispositivo de relatório desconhecido: \"%1\"."_s.arg(name));
    }
    QCOMPARE(report.deviceType(), u"Archive"_s);
}

// Without a viewer, printToDevices lays out the single page of three rows but previews nothing.
// print() then calls the preview hook once, with the report's title and the page count.
void TestReportDevice::screenWithoutViewerPreviewsOnlyWhenPrinted()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, numberedRows(u"row"_s, 3));
    f.report.setTitle(u"Relatório de teste"_s);
    QStringList previews;
    // The hook captures previews by reference, so it is cleared before the list goes out of scope.
    // A null page model would record -1.
    ScreenDevice::setPreviewHook([&](const Report &report, PageModelPtr pages) {
        previews << u"%1: %2"_s.arg(report.title()).arg(pages ? pages->pageCount() : -1);
    });
    f.runner.printToDevices();
    QVERIFY(previews.isEmpty());
    QCOMPARE(f.runner.pages()->pageCount(), 1);
    f.runner.print();
    ScreenDevice::setPreviewHook({});
    QCOMPARE(previews, QStringList{u"Relatório de teste: 1"_s});
}

QTEST_MAIN(TestReportDevice)
#include "tst_reportdevice.moc"
