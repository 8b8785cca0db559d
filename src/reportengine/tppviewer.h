// Screen viewer of a report's pages: one page at a time at a zoom, scrolled within the
// page, with paging, status text, printing, an outline panel and text search. It only
// replays the page model, and asks a followed layout for the pages it has not yet.
#pragma once

#include "reportengine/pagemodel.h"
#include "reportengine/pdfoutline.h"
#include "reportengine/reportoutputsettings.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPointer>

class ProgressiveLayout;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

// One scroll bar of the viewer's scroll box. Range is the extent of the page and its
// margins in pixels; the position is clamped to 0..range - visible size.
class TppScrollBar
{
public:
    explicit TppScrollBar(QScrollBar *bar) : m_bar(bar) {}
    int position() const;
    void setPosition(int position);
    int range() const;
    int increment() const;

private:
    QScrollBar *m_bar;
};

class TppScrollBox
{
public:
    TppScrollBox(TppScrollBar vertical, TppScrollBar horizontal, int clientHeight, int clientWidth)
        : m_vertical(vertical), m_horizontal(horizontal), m_clientHeight(clientHeight), m_clientWidth(clientWidth)
    {
    }
    TppScrollBar vertScrollBar() const { return m_vertical; }
    TppScrollBar horzScrollBar() const { return m_horizontal; }
    int clientHeight() const { return m_clientHeight; }
    int clientWidth() const { return m_clientWidth; }

private:
    TppScrollBar m_vertical, m_horizontal;
    int m_clientHeight, m_clientWidth;
};

class TppViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage, HundredPercent };

    explicit TppViewer(QWidget *parent = nullptr);
    ~TppViewer() override;

    // The output settings of the report the pages come from, which searching, the
    // thumbnails and printing follow; the defaults for pages from elsewhere.
    const ReportOutputSettings &outputSettings() const { return m_output; }
    void setOutputSettings(const ReportOutputSettings &output) { m_output = output; }
    // The bookmark titles of a PDF saved instead of printing.
    void setOutlineTitles(const PdfOutlineTitles &titles) { m_outlineTitles = titles; }

    // Shows these pages (the screen device's entry point), from page 1.
    void setPages(PageModelPtr pages);
    PageModelPtr pages() const { return m_pages; }
    // Shows the pages of `layout`, from page 1, as they are laid out: from its start on,
    // it tells the viewer of more and of the end, and lays out a page the viewer is asked
    // for before it is there. It lays out on the event loop while the viewer lives.
    void followLayout(ProgressiveLayout *layout);
    // The layout followed last (null when none, or when it is gone).
    ProgressiveLayout *layout() const;
    // Shows pages that are still being laid out, from page 1: the first `ready` of them
    // are done but for their page counts. pagesAdded() tells the viewer of more and
    // pagesCompleted() of the end; until then the count is shown as unknown, and going
    // to a page not laid out yet waits for it (with a followed layout).
    void setGrowingPages(PageModelPtr pages, int ready);
    void pagesAdded(int ready);
    void pagesCompleted();
    // The layout was given up: the pages laid out so far stay, and the status says so.
    void pagesStopped();
    // Every page is laid out.
    bool pagesComplete() const { return m_complete; }
    // The layout of these pages was given up before the end.
    bool pagesStoppedShort() const { return m_stopped; }

    ZoomSetting zoomSetting() const { return m_zoom; }
    void setZoomSetting(ZoomSetting zoom);
    int zoomPercentage() const { return m_percent; }
    // Switches to the percentage zoom.
    void setZoomPercentage(int percent);
    // Pixels of background around the page.
    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // Pixels per millimetre at the current zoom.
    double scale() const;

    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    // Clamps to the pages there are, once the page is laid out.
    void GotoPage(int absolutePageNo);
    int AbsolutePageNo() const { return m_page + 1; }
    // The pages that can be shown: those laid out so far.
    int PageCount() const;
    // "Página n de m" (m "?" while the count is unknown, the pages laid out when the
    // layout was given up), or for a report without rows that its selection had none;
    // after printing, where the pages went.
    QString Status() const { return m_status; }
    // Prints the pages (the printer device, with its dialog as the settings say), once they
    // are all laid out: pages whose layout was given up are not printed, and Status() says
    // so. Status() then says where they went, or that the paper was fitted or the job waits.
    void Print();

    TppScrollBox scrollBox() const;

    // Outline of the report, pages and groups beside the page; clicking a node shows it.
    bool outlineVisible() const;
    void setOutlineVisible(bool visible);
    QTreeWidget *outlineView() const { return m_outline; }

    // Searches forward from the current match for `text` (as PageModel::find: in either
    // case, with or without accents), shows the page and highlights the text; false when
    // there is no further match.
    bool findText(const QString &text);
    QRectF highlight() const { return m_highlight; }
    // Highlights `box` (mm) on page `page` (0-based) and scrolls it into view; an empty
    // box clears the highlight.
    void showMatch(int page, const QRectF &box);

    // A page as the screen shows it (tests, thumbnails); a scale that would give an
    // image of more than 32 mega-pixels is lowered to fit.
    QImage renderPage(int index, double pixelsPerMm) const;

Q_SIGNALS:
    void pageChanged();
    void statusChanged();
    // New pages, more of them laid out, or their count final.
    void pagesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void showPages(PageModelPtr pages, bool complete, int ready);
    void showPage(int index);
    void setStatus(const QString &status);
    void showPageStatus();
    void updateScrollBars();
    void rebuildOutline();
    void extendOutline();
    // Lays out up to page `pages` when it is not there yet.
    void waitForPages(int pages);
    QSize pageSizePx() const;

    ReportOutputSettings m_output;
    PdfOutlineTitles m_outlineTitles;
    QPointer<ProgressiveLayout> m_layout;
    PageModelPtr m_pages;
    bool m_complete = true;
    bool m_stopped = false;
    int m_ready = 0;
    int m_page = 0;
    ZoomSetting m_zoom = ZoomSetting::PageWidth;
    int m_percent = 100;
    int m_deadSpace = 30;
    QColor m_pageColor = Qt::white;
    QColor m_background = Qt::gray;
    QString m_status;
    QTreeWidget *m_outline = nullptr;
    QList<QTreeWidgetItem *> m_outlineItems;
    QString m_findText;
    int m_findIndex = -1;
    QRectF m_highlight;
    int m_highlightPage = -1;
    mutable QImage m_cache;
    mutable int m_cachePage = -1;
    mutable double m_cacheScale = 0;
};
