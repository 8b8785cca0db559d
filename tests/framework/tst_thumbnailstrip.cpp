// Thumbnail strip: drawn lazily (only thumbnails in sight, whatever the page count),
// following a page count that grows, selecting the page shown, showing a clicked page,
// and shown as the report's settings ask.
#include "framework/tcf_preview7.h"
#include "framework/thumbnailstrip.h"
#include "reportengine/memorypipeline.h"
#include "reportengine/report.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportrunner.h"
#include "reportengine/tppviewer.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Blank landscape pages; the first one has a black box over its left half.
std::shared_ptr<PageModel> blankPages(int count)
{
    auto model = std::make_shared<PageModel>();
    // The 297 by 210 size sets the thumbnail's proportions: thumbnailIsThePageSmall expects a
    // height of kImageWidth * 210 / 297, rounded.
    model->setPageSize(QSizeF(297, 210));
    for (int i = 0; i < count; ++i)
        model->addPage();
    Primitive box;
    box.kind = Primitive::Rect;
    box.x = 0;
    box.y = 0;
    // At 148 wide, the box covers the left half of the 297-wide page, so a pixel at a quarter of
    // the width is inside it and one at three quarters is not.
    box.w = 148;
    box.h = 210;
    // fillIndex returns an index into the model's fill styles, and the primitive stores it
    // narrowed to quint16.
    box.style = quint16(model->fillIndex(FillStyle{0xff000000, 0, 0xff000000, true}));
    // Only page 0 gets the box; every other page stays empty.
    model->pageForBuild(0).items.append(box);
    return model;
}

// A viewer with a strip beside it, as the preview lays them out.
struct Side
{
    // The window is declared first, so it exists before the viewer and strip that take it as
    // parent, and its destructor deletes them both.
    QWidget window;
    TppViewer *viewer = new TppViewer(&window);
    // The strip is built on the viewer and follows its page count and current page, as the tests
    // below check.
    ThumbnailStrip *strip = new ThumbnailStrip(viewer, &window);

    Side()
    {
        window.resize(900, 600);
        // The strip keeps the width it chose itself, and the viewer takes the rest of the
        // 900-pixel window beside it.
        strip->setGeometry(0, 0, strip->width(), 600);
        viewer->setGeometry(strip->width(), 0, 900 - strip->width(), 600);
        window.show();
    }
};
} // namespace

class tst_ThumbnailStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyThumbnailsInSightAreDrawn();
    void followsAGrowingPageCount();
    void selectsThePageShownAndShowsAClickedOne();
    void thumbnailIsThePageSmall();
    void shownAsTheReportAsks_data();
    void shownAsTheReportAsks();
    void previewHasTheStripAndTheFindBar();
};

void tst_ThumbnailStrip::onlyThumbnailsInSightAreDrawn()
{
    Side side;
    // With 5000 pages but fewer than 20 thumbnails rendered, only rows in sight can have been
    // drawn.
    side.viewer->setPages(blankPages(5000));
    QVERIFY(QTest::qWaitForWindowExposed(&side.window));
    QCOMPARE(side.strip->model()->rowCount(), 5000);
    // Thumbnails are drawn during painting, so the count is polled until the exposed strip has
    // painted.
    QTRY_VERIFY(side.strip->renderCount() > 0);
    QVERIFY2(side.strip->renderCount() < 20, qPrintable(QString::number(side.strip->renderCount())));
    // The last page: its thumbnail comes into sight, the ones between are never drawn.
    side.viewer->LastPage();
    // processEvents lets the strip follow the viewer to the last page and scroll it into sight;
    // repaint then paints synchronously, so the newly visible thumbnails are counted before the
    // check.
    QApplication::processEvents();
    side.strip->repaint();
    QVERIFY(side.strip->visualRect(side.strip->currentIndex()).intersects(side.strip->viewport()->rect()));
    QCOMPARE(side.strip->currentIndex().row(), 4999);
    // The limit of 40 allows the first screenful plus the last, but not the pages between.
    QVERIFY2(side.strip->renderCount() < 40, qPrintable(QString::number(side.strip->renderCount())));
}

void tst_ThumbnailStrip::followsAGrowingPageCount()
{
    Side side;
    const std::shared_ptr<PageModel> model = blankPages(3);
    // The model holds 3 pages, but the strip shows only the 1 page the viewer was told about.
    side.viewer->setGrowingPages(model, 1);
    QCOMPARE(side.strip->model()->rowCount(), 1);
    model->addPage();
    model->addPage();
    // With 5 pages in the model, the strip shows 4: it follows the count passed to pagesAdded, not
    // the model's size.
    side.viewer->pagesAdded(4);
    QCOMPARE(side.strip->model()->rowCount(), 4);
    // pagesCompleted brings the strip up to the model's full count of 5.
    side.viewer->pagesCompleted();
    QCOMPARE(side.strip->model()->rowCount(), 5);
    // A new report starts afresh.
    side.viewer->setPages(blankPages(2));
    QCOMPARE(side.strip->model()->rowCount(), 2);
    QCOMPARE(side.strip->currentIndex().row(), 0);
}

void tst_ThumbnailStrip::selectsThePageShownAndShowsAClickedOne()
{
    Side side;
    side.viewer->setPages(blankPages(6));
    QVERIFY(QTest::qWaitForWindowExposed(&side.window));
    // Viewer page numbers start at 1 and strip rows at 0, so page 3 is row 2.
    side.viewer->GotoPage(3);
    QCOMPARE(side.strip->currentIndex().row(), 2);
    QSignalSpy chosen(side.strip, &ThumbnailStrip::pageChosen);
    const QModelIndex second = side.strip->model()->index(1, 0);
    QTest::mouseClick(side.strip->viewport(), Qt::LeftButton, {}, side.strip->visualRect(second).center());
    QCOMPARE(side.viewer->AbsolutePageNo(), 2);
    QCOMPARE(chosen.size(), 1);
    // Clicking row 1 emits pageChosen with the page number 2, counted from 1 like GotoPage.
    QCOMPARE(chosen.at(0).at(0).toInt(), 2);
    QCOMPARE(side.strip->currentIndex().row(), 1);
}

void tst_ThumbnailStrip::thumbnailIsThePageSmall()
{
    Side side;
    side.viewer->setPages(blankPages(2));
    const QIcon icon = side.strip->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    // The icon is drawn at the strip's icon size, and the image is expected to be exactly
    // kImageWidth wide.
    const QImage first = icon.pixmap(side.strip->iconSize()).toImage();
    QCOMPARE(first.width(), ThumbnailStrip::kImageWidth);
    QCOMPARE(first.height(), qRound(ThumbnailStrip::kImageWidth * 210.0 / 297));
    const QPoint left(first.width() / 4, first.height() / 2), right(3 * first.width() / 4, first.height() / 2);
    QCOMPARE(first.pixelColor(left), QColor(Qt::black));
    // Outside the box, the thumbnail shows the viewer's page colour.
    QCOMPARE(first.pixelColor(right), side.viewer->pageColor());
}

void tst_ThumbnailStrip::shownAsTheReportAsks_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::newRow("enabled, visible") << true << true;
    QTest::newRow("enabled, hidden") << true << false;
    QTest::newRow("disabled") << false << true;
}

void tst_ThumbnailStrip::shownAsTheReportAsks()
{
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    Side side;
    Report report;
    report.output().thumbnailsEnabled = enabled;
    report.output().thumbnailsVisible = visible;
    ReportRunner run(report);
    run.setViewer(side.viewer);
    // Before any page exists, the strip stays hidden whatever the report's settings are.
    QVERIFY(!side.strip->isVisible());  // nothing to show yet
    side.viewer->setPages(blankPages(2));
    // The strip is shown only when both settings are true; the three data rows cover each way it
    // can be hidden or shown.
    QCOMPARE(side.strip->isVisible(), enabled && visible);
}

void tst_ThumbnailStrip::previewHasTheStripAndTheFindBar()
{
    MemoryPipeline pipeline;
    QList<QVariantList> rows;
    for (int i = 1; i <= 30; ++i)
        rows.append({i, u"Produto %1"_s.arg(i)});
    // Each of the 30 rows has its own grupo value, and the group on that column has setNewPage
    // set, so the run makes many pages to fill the strip.
    pipeline.setRows({u"grupo"_s, u"texto"_s}, rows);
    Report report;
    report.setPipeline(&pipeline);
    report.addGroup(u"grupo"_s)->setNewPage(true);
    report.detail()->setHeight(10);
    auto *text = report.detail()->add<ReportDBText>(u"texto"_s);
    text->setFieldName(u"texto"_s);
    text->setGeometry(10, 0, 120, 8);
    TCF_Preview7 window;
    window.resize(941, 658);
    window.setReport(&report);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The report runs after the window is shown, so this waits until Executed reports that the run
    // finished.
    QTRY_VERIFY(window.Executed());
    QVERIFY(window.Thumbnails()->isVisible());
    // Beside the page, the same height as the viewer.
    QVERIFY(window.Thumbnails()->geometry().right() < window.ppViewer1()->geometry().left());
    QCOMPARE(window.Thumbnails()->geometry().top(), window.ppViewer1()->geometry().top());
    QCOMPARE(window.Thumbnails()->height(), window.ppViewer1()->height());
    // The screenshot is taken only when PREVIEW_SCREENSHOT names a file.
    const QString shot = qEnvironmentVariable("PREVIEW_SCREENSHOT");
    if (!shot.isEmpty()) {
        // Each key goes to whatever widget has focus at that moment, so after Ctrl+F the text and
        // the F3 key reach the widget that Ctrl+F focused.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), u"Produto 3"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QApplication::processEvents();
        window.grab().save(shot);
    }
}

QTEST_MAIN(tst_ThumbnailStrip)
#include "tst_thumbnailstrip.moc"
