// The screen viewer: paging, zoom, scroll box, status, printing and search, all from the
// page model without laying the report out again.
#include "layoutfixture.h"

#include "reportengine/printerdevice.h"
#include "reportengine/tppviewer.h"

#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

class TestTppViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void pagingClampsAndSignals();
    void zoomSettings();
    void scrollBoxClampsToRangeMinusClient();
    void printGoesThroughTheDialogWithoutRelayout();
    void findTextAndOutline();
    void pageImageIsCappedWhateverTheZoom();

private:
    std::unique_ptr<LayoutFixture> m_f;
    std::unique_ptr<TppViewer> m_viewer;
    int m_detailPrints = 0;
};

void TestTppViewer::init()
{
    m_f = std::make_unique<LayoutFixture>();
    m_f->rows.setRows({u"N"_s}, numberedRows(u"row"_s, 13));
    m_f->report.detail()->setHeight(10);
    LayoutFixture::fieldText(m_f->report.detail(), u"N"_s);
    m_detailPrints = 0;
    connect(m_f->report.detail(), &ReportBand::beforePrint, this, [this] { ++m_detailPrints; });
    m_viewer = std::make_unique<TppViewer>();
    m_viewer->resize(500, 400);
    m_viewer->show();
    m_f->runner.setViewer(m_viewer.get());
    m_f->report.setDeviceType(u"Screen"_s);
    m_f->runner.printToDevices();
    // The screen lays pages out on the event loop: the tests below start from a finished report.
    QTRY_VERIFY(m_viewer->pagesComplete());
}

void TestTppViewer::pagingClampsAndSignals()
{
    TppViewer &v = *m_viewer;
    QCOMPARE(v.PageCount(), 3);
    QCOMPARE(v.AbsolutePageNo(), 1);
    QCOMPARE(v.Status(), u"Página 1 de 3"_s);
    QSignalSpy pages(&v, &TppViewer::pageChanged);
    QSignalSpy status(&v, &TppViewer::statusChanged);
    v.NextPage();
    QCOMPARE(v.AbsolutePageNo(), 2);
    v.LastPage();
    QCOMPARE(v.AbsolutePageNo(), 3);
    v.NextPage();  // no page after the last: nothing changes
    QCOMPARE(v.AbsolutePageNo(), 3);
    v.GotoPage(0);
    QCOMPARE(v.AbsolutePageNo(), 1);
    v.GotoPage(99);
    QCOMPARE(v.AbsolutePageNo(), 3);
    v.PriorPage();
    v.FirstPage();
    QCOMPARE(v.AbsolutePageNo(), 1);
    QCOMPARE(pages.count(), 6);
    QCOMPARE(status.count(), 6);
    QCOMPARE(v.Status(), u"Página 1 de 3"_s);
    QCOMPARE(m_detailPrints, 13);
}

void TestTppViewer::zoomSettings()
{
    TppViewer &v = *m_viewer;
    QCOMPARE(v.zoomSetting(), TppViewer::ZoomSetting::PageWidth);
    QCOMPARE(v.deadSpace(), 30);
    const int vw = v.viewport()->width();
    QCOMPARE(v.scale(), (vw - 60) / 100.0);
    v.setZoomSetting(TppViewer::ZoomSetting::WholePage);
    QCOMPARE(v.scale(), std::min(vw - 60, v.viewport()->height() - 60) / 100.0);
    v.setZoomPercentage(150);
    QCOMPARE(v.zoomSetting(), TppViewer::ZoomSetting::Percentage);
    QCOMPARE(v.scale(), v.logicalDpiX() / 25.4 * 1.5);
    // The page image follows the zoom.
    QCOMPARE(v.renderPage(0, v.scale()).width(), qRound(100 * v.scale()));
}

void TestTppViewer::scrollBoxClampsToRangeMinusClient()
{
    TppViewer &v = *m_viewer;
    v.setZoomPercentage(100);
    const TppScrollBox box = v.scrollBox();
    TppScrollBar vert = box.vertScrollBar();
    const int pagePx = qRound(100 * v.scale());
    QCOMPARE(vert.range(), pagePx + 60);
    QVERIFY(vert.increment() > 0);
    vert.setPosition(100000);
    QCOMPARE(vert.position(), vert.range() - box.clientHeight());
    vert.setPosition(-5);
    QCOMPARE(vert.position(), 0);
    vert.setPosition(vert.range() - box.clientHeight());
    v.NextPage();  // a new page shows from its top
    QCOMPARE(vert.position(), 0);
    QCOMPARE(box.horzScrollBar().range(), pagePx + 60);
}

void TestTppViewer::printGoesThroughTheDialogWithoutRelayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"printed.pdf"_s);
    int dialogs = 0;
    int offered = 0;
    PrinterDevice::setDialogHook([&](QPrinter &printer, int pageCount, QWidget *) {
        ++dialogs;
        offered = pageCount;
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    m_viewer->Print();
    QCOMPARE(dialogs, 1);
    QCOMPARE(offered, 3);
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(m_detailPrints, 13);

    PrinterDevice::setDialogHook([&](QPrinter &, int, QWidget *) { return ++dialogs, false; });
    QFile::remove(path);
    m_viewer->Print();  // cancelled: nothing printed
    QCOMPARE(dialogs, 2);
    QVERIFY(!QFile::exists(path));
    PrinterDevice::setDialogHook({});
}

void TestTppViewer::findTextAndOutline()
{
    TppViewer &v = *m_viewer;
    QVERIFY(v.findText(u"row13"_s));
    QCOMPARE(v.AbsolutePageNo(), 3);
    QCOMPARE(float(v.highlight().y()), 20.0f);
    QVERIFY(!v.findText(u"row13"_s));  // no further match
    QVERIFY(!v.findText(u"absent"_s));

    QVERIFY(v.outlineVisible());
    QTreeWidget *tree = v.outlineView();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), u"Página 2"_s);
}

// A narrow, tall page at page width, or any page at a high zoom, would need an image of
// gigabytes; the viewer renders at most 32 mega-pixels at once and draws the rest directly.
void TestTppViewer::pageImageIsCappedWhateverTheZoom()
{
    auto tall = std::make_shared<PageModel>();
    tall->setPageSize(QSizeF(1, 3000));
    tall->addPage();
    TppViewer v;
    v.resize(1200, 600);
    v.show();
    v.setPages(tall);
    QVERIFY(v.scale() > 1000);  // page width: more than a thousand pixels per millimetre
    const QImage page = v.renderPage(0, v.scale());
    QVERIFY(qint64(page.width()) * page.height() <= 32 * 1024 * 1024);
    QVERIFY(!page.isNull());
    const QImage shown = v.grab().toImage();
    QVERIFY(!shown.isNull());
    // The visible part of the page is drawn in the page colour, centred in the view.
    QCOMPARE(shown.pixelColor(v.viewport()->width() / 2, 100), v.pageColor());
    v.setZoomPercentage(1000);
    QVERIFY(!v.grab().toImage().isNull());
    QCOMPARE(v.verticalScrollBar()->maximum() + v.verticalScrollBar()->pageStep(),
             qRound(3000 * v.scale()) + 2 * v.deadSpace());
}

QTEST_MAIN(TestTppViewer)
#include "tst_tppviewer.moc"
