// The screen viewer: draws a cached image of the shown page, rendered from the page model.
#include "reportengine/tppviewer.h"

#include "common/moduleerror.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/printerdevice.h"
#include "reportengine/progressivelayout.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Width in pixels of the outline panel; setOutlineVisible() reserves it as the viewport's left
// margin, so the page is never drawn under the tree.
constexpr int kOutlineWidth = 180;
// Single step of both scroll bars in pixels, which TppScrollBar::increment() reports back.
constexpr int kIncrement = 16;
// The largest page image the viewer renders at once (128 MB); a larger page, at a high
// zoom or of an odd size, is drawn straight into the visible part instead.
constexpr double kMaxImagePixels = 32.0 * 1024 * 1024;
// Keeps pixel sizes within int arithmetic whatever the zoom and the page.
constexpr double kMaxSidePixels = 1 << 24;

// Rounds a pixel extent to an int of at least 1 and at most 2^24. A zero or tiny page still gives
// a 1-pixel image (0.3 becomes 1), and an extreme zoom cannot overflow the int sizes.
int sidePixels(double pixels)
{
    return qRound(std::clamp(pixels, 1.0, kMaxSidePixels));
}
}

int TppScrollBar::position() const
{
    return m_bar->value();
}

void TppScrollBar::setPosition(int position)
{
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
}

// updateScrollBars() sets the maximum to content minus view and the page step to the view. This
// sum is therefore the content extent: content 1000 and view 400 give 600 + 400 = 1000. When the
// page fits, the maximum is 0 and the range is just the view.
int TppScrollBar::range() const
{
    return m_bar->maximum() + m_bar->pageStep();
}

int TppScrollBar::increment() const
{
    return m_bar->singleStep();
}

// The palette's colours replace the member defaults for background and page. The outline tree is
// created hidden and only shown through setOutlineVisible().
TppViewer::TppViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    m_background = palette().color(QPalette::Dark);
    m_pageColor = palette().color(QPalette::Base);
    m_outline = new QTreeWidget(this);
    m_outline->setHeaderHidden(true);
    m_outline->hide();
    // A node stores its 0-based page and its y in mm. GotoPage() resets the vertical scroll to 0
    // through showPage(), so the node's offset must be set after it, converted to pixels at the
    // current scale.
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        GotoPage(item->data(0, Qt::UserRole).toInt() + 1);
        verticalScrollBar()->setValue(int(item->data(0, Qt::UserRole + 1).toDouble() * scale()));
    });
    // Placeholder status until a page is shown.
    setStatus(u"..."_s);
}

TppViewer::~TppViewer() = default;

void TppViewer::setPages(PageModelPtr pages)
{
    showPages(std::move(pages), true, 0);
}

void TppViewer::followLayout(ProgressiveLayout *layout)
{
    // Detaches the previous layout's signals from this viewer, so a layout no longer followed
    // cannot change the shown pages.
    if (m_layout)
        m_layout->disconnect(this);
    m_layout = layout;
    if (!layout)
        return;
    layout->setWatcher(this);
    // A layout that finishes during its first slice is shown as complete pages at once; otherwise
    // its ready pages are shown as growing.
    connect(layout, &ProgressiveLayout::started, this, [this, layout] {
        if (layout->isFinished())
            setPages(layout->pages());
        else
            setGrowingPages(layout->pages(), layout->readyPages());
    });
    connect(layout, &ProgressiveLayout::pagesAdded, this, &TppViewer::pagesAdded);
    // Pages finished within the first slice were shown complete already.
    connect(layout, &ProgressiveLayout::completed, this, [this] {
        if (!m_complete)
            pagesCompleted();
    });
}

ProgressiveLayout *TppViewer::layout() const
{
    return m_layout;
}

void TppViewer::setGrowingPages(PageModelPtr pages, int ready)
{
    showPages(std::move(pages), false, ready);
}

void TppViewer::showPages(PageModelPtr pages, bool complete, int ready)
{
    // Resets every per-model state: the cache, the find position and the highlight all refer to
    // the old model, and a new model may reuse the same page index.
    m_pages = std::move(pages);
    m_complete = complete;
    m_stopped = false;
    m_ready = ready;
    m_cachePage = -1;
    m_findIndex = -1;
    m_highlight = QRectF();
    rebuildOutline();
    // Setting -1 first makes showPage(0) see a change, so pageChanged() is emitted even when page
    // 1 was already shown.
    m_page = -1;
    showPage(0);
    Q_EMIT pagesChanged();
}

// Leaves the shown page alone; only the outline, the status and the reachable page count grow.
void TppViewer::pagesAdded(int ready)
{
    m_ready = ready;
    extendOutline();
    showPageStatus();
    Q_EMIT pagesChanged();
}

void TppViewer::pagesCompleted()
{
    m_complete = true;
    // The page counts are filled in now, and texts beside them may have moved.
    m_cachePage = -1;
    extendOutline();
    showPageStatus();
    viewport()->update();
    Q_EMIT pagesChanged();
}

void TppViewer::pagesStopped()
{
    // A stop arriving after completion is ignored, so a finished report is never reported as
    // cancelled.
    if (m_complete)
        return;
    m_stopped = true;
    showPageStatus();
}

void TppViewer::waitForPages(int pages)
{
    // Lays out only for an unfinished model with a live layout; m_layout is a QPointer, so it is
    // null once the layout is destroyed.
    if (!m_complete && pages > m_ready && m_layout)
        m_layout->layOutUntil(pages);
}

void TppViewer::setZoomSetting(ZoomSetting zoom)
{
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
}

void TppViewer::setZoomPercentage(int percent)
{
    // Clamped to 1..1000 percent; setting a percentage always switches the zoom mode.
    m_percent = std::clamp(percent, 1, 1000);
    m_zoom = ZoomSetting::Percentage;
    updateScrollBars();
    viewport()->update();
}

void TppViewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void TppViewer::setPageColor(const QColor &color)
{
    m_pageColor = color;
    // The page colour is baked into the cached image, so the cache is dropped. The background
    // colour is painted live and needs no such step.
    m_cachePage = -1;
    viewport()->update();
}

void TppViewer::setBackgroundColor(const QColor &color)
{
    m_background = color;
    viewport()->update();
}

double TppViewer::scale() const
{
    // Without pages an A4 size (210 x 297 mm) is assumed. Example: PageWidth with an 800-pixel
    // viewport and 30 pixels of dead space gives (800 - 60) / 210 ≈ 3.52 px/mm. At 96 dpi, 100 %
    // is 3.78 px/mm.
    const QSizeF page = m_pages ? m_pages->pageSize() : QSizeF(210, 297);
    const double screen = logicalDpiX() / 25.4;
    const double fitWidth = (viewport()->width() - 2.0 * m_deadSpace) / page.width();
    switch (m_zoom) {
    case ZoomSetting::PageWidth:
        // The fitting zooms keep at least 0.1 px/mm, so a viewport narrower than its dead space
        // never gives a zero or negative scale.
        return std::max(0.1, fitWidth);
    case ZoomSetting::WholePage:
        return std::max(0.1, std::min(fitWidth, (viewport()->height() - 2.0 * m_deadSpace) / page.height()));
    case ZoomSetting::Percentage:
        return screen * m_percent / 100.0;
    case ZoomSetting::HundredPercent:
        return screen;
    }
    return screen;
}

QSize TppViewer::pageSizePx() const
{
    const QSizeF page = m_pages ? m_pages->pageSize() : QSizeF(210, 297);
    const double s = scale();
    return QSize(sidePixels(page.width() * s), sidePixels(page.height() * s));
}

int TppViewer::PageCount() const
{
    if (!m_pages)
        return 0;
    // While pages grow, only the ready ones count, so paging, search and painting stay within
    // laid-out pages.
    return m_complete ? m_pages->pageCount() : m_ready;
}

void TppViewer::FirstPage()
{
    GotoPage(1);
}

void TppViewer::PriorPage()
{
    // On page 1 this asks for page 0, which GotoPage() clamps back to 1.
    GotoPage(AbsolutePageNo() - 1);
}

void TppViewer::NextPage()
{
    GotoPage(AbsolutePageNo() + 1);
}

void TppViewer::LastPage()
{
    // Lays out every remaining page first, so the page shown is the report's real last page, not
    // the last one ready.
    waitForPages(std::numeric_limits<int>::max());
    GotoPage(PageCount());
}

void TppViewer::GotoPage(int absolutePageNo)
{
    // Lays out up to the requested page before clamping. Asking for page 50 of a report that ends
    // at 30 shows page 30.
    waitForPages(absolutePageNo);
    if (PageCount() == 0)
        return;
    showPage(std::clamp(absolutePageNo, 1, PageCount()) - 1);
}

void TppViewer::showPage(int index)
{
    const bool changed = index != m_page;
    m_page = index;
    // Each page opens at its top, and the scroll ranges are updated before the repaint that uses
    // them.
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    showPageStatus();
    if (changed)
        Q_EMIT pageChanged();
}

void TppViewer::showPageStatus()
{
    // A report without rows shows its blank page, and says why it is blank.
    if (m_pages && m_pages->noRows())
        setStatus(u"Nenhuma linha do relatório para esta seleção: a página está em branco."_s);
    else if (m_stopped && m_page >= 0)
        setStatus(u"Página %1 de %2 (geração do relatório cancelada)"_s.arg(m_page + 1).arg(PageCount()));
    else if (PageCount() > 0 && m_page >= 0)
        setStatus(u"Página %1 de %2"_s.arg(m_page + 1).arg(m_complete ? QString::number(PageCount()) : u"?"_s));
}

void TppViewer::setStatus(const QString &status)
{
    // statusChanged() is emitted only for a different text.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void TppViewer::Print()
{
    if (!m_pages)
        return;
    // Printed pages always carry the final page count.
    if (m_stopped) {
        setStatus(u"A geração do relatório foi cancelada: feche a visualização e gere-o de novo para imprimir."_s);
        return;
    }
    // An unfinished report is first laid out to the end. Printing is abandoned when there is no
    // layout, when layOutUntil() reports failure, or when the pages are still not complete
    // afterwards.
    if (!m_complete && (!m_layout || !m_layout->layOutUntil(std::numeric_limits<int>::max()) || !m_complete))
        return;
    PrintRequest request;
    request.showDialog = m_output.showPrintDialog;
    request.parent = this;
    // A PDF saved instead of printing has the bookmarks of the report's other PDFs.
    request.outlineTitles = m_outlineTitles;
    const PrintOutcome outcome = PrinterDevice::print(*m_pages, request);
    // Where the report went, a fitted paper or a waiting job: said in the status line.
    if (!outcome.notice.isEmpty())
        setStatus(outcome.notice);
}

TppScrollBox TppViewer::scrollBox() const
{
    // A snapshot: the client sizes are those of the viewport at the time of the call.
    return TppScrollBox(TppScrollBar(verticalScrollBar()), TppScrollBar(horizontalScrollBar()),
                        viewport()->height(), viewport()->width());
}

bool TppViewer::outlineVisible() const
{
    return !m_outline->isHidden();
}

void TppViewer::setOutlineVisible(bool visible)
{
    m_outline->setVisible(visible);
    // Reserves room for the tree as a left viewport margin, then gives the tree the widget's full
    // height.
    setViewportMargins(visible ? kOutlineWidth : 0, 0, 0, 0);
    m_outline->setGeometry(0, 0, kOutlineWidth, height());
    updateScrollBars();
}

void TppViewer::rebuildOutline()
{
    m_outline->clear();
    // Emptying the item list makes extendOutline() start again from node 0.
    m_outlineItems.clear();
    extendOutline();
}

// Nodes are only ever added to a page model, so a growing one needs only its new ones.
void TppViewer::extendOutline()
{
    if (!m_pages)
        return;
    const QList<OutlineNode> &nodes = m_pages->outline();
    // An item's index in m_outlineItems equals its node's index, which is what a node's parent
    // field refers to. A parent of -1, or one not added yet, makes the item top-level. Only the
    // first node is expanded.
    for (qsizetype i = m_outlineItems.size(); i < nodes.size(); ++i) {
        const OutlineNode &node = nodes.at(i);
        auto *item = node.parent >= 0 && node.parent < m_outlineItems.size()
                         ? new QTreeWidgetItem(m_outlineItems.at(node.parent))
                         : new QTreeWidgetItem(m_outline);
        item->setText(0, node.title);
        item->setData(0, Qt::UserRole, node.page);
        item->setData(0, Qt::UserRole + 1, node.y);
        if (m_outlineItems.isEmpty())
            item->setExpanded(true);
        m_outlineItems.append(item);
    }
}

bool TppViewer::findText(const QString &text)
{
    if (!m_pages || text.isEmpty())
        return false;
    // A new search text restarts from the first match; repeating the same text moves to the next
    // one.
    if (text != m_findText) {
        m_findText = text;
        m_findIndex = -1;
    }
    QList<PageModel::Hit> hits = m_pages->find(text);
    // Hits on pages not laid out yet are dropped, so a match is never shown on a page that cannot
    // be reached.
    hits.removeIf([this](const PageModel::Hit &h) { return h.page >= PageCount(); });
    // Past the last match, the highlight is cleared and false returned. With 3 hits and index 2,
    // the next call resets to -1, so the call after it starts again at the first hit.
    if (m_findIndex + 1 >= hits.size()) {
        m_findIndex = -1;
        m_highlight = QRectF();
        viewport()->update();
        return false;
    }
    const PageModel::Hit hit = hits.at(++m_findIndex);
    showMatch(hit.page, m_pages->page(hit.page).items.at(hit.item).box());
    return true;
}

void TppViewer::showMatch(int page, const QRectF &box)
{
    m_highlight = box;
    // A null box clears the highlight and neither changes page nor scrolls.
    m_highlightPage = box.isNull() ? -1 : page;
    if (!box.isNull()) {
        GotoPage(page + 1);
        // The match a third down the view, not against its top edge.
        const double s = scale();
        verticalScrollBar()->setValue(int(m_deadSpace + box.top() * s - viewport()->height() / 3));
        horizontalScrollBar()->setValue(int(m_deadSpace + box.center().x() * s - viewport()->width() / 2));
    }
    viewport()->update();
}

QImage TppViewer::renderPage(int index, double pixelsPerMm) const
{
    const QSizeF page = m_pages ? m_pages->pageSize() : QSizeF(210, 297);
    double width = page.width() * pixelsPerMm;
    double height = page.height() * pixelsPerMm;
    if (!(width * height <= kMaxImagePixels)) {
        // Shrinks both sides by the square root of the area ratio. Example: A4 at 30 px/mm is 6300
        // x 8910 pixels, about 56.1 M; the shrink is about 0.773, giving width 4870, and height
        // floor(33554432 / 4870) = 6890, within the limit.
        const double shrink = std::sqrt(kMaxImagePixels / (width * height));
        pixelsPerMm *= shrink;
        width = std::max(1.0, std::floor(width * shrink));
        height = std::floor(kMaxImagePixels / width);
    }
    QImage image(sidePixels(width), sidePixels(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(m_pageColor);
    // Without pages the image is blank, in the page colour, at the A4 default size.
    if (m_pages) {
        QPainter painter(&image);
        PageRenderer::render(painter, *m_pages, index, pixelsPerMm);
    }
    return image;
}

void TppViewer::updateScrollBars()
{
    const QSize page = pageSizePx();
    const QSize view = viewport()->size();
    // The content is the page plus dead space on every side. Scroll maxima are content minus view,
    // or 0 when the page fits.
    const int contentW = page.width() + 2 * m_deadSpace;
    const int contentH = page.height() + 2 * m_deadSpace;
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(kIncrement);
    horizontalScrollBar()->setRange(0, std::max(0, contentW - view.width()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(kIncrement);
    verticalScrollBar()->setRange(0, std::max(0, contentH - view.height()));
}

void TppViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_background);
    // Only the background is painted when no page is selected or the selected one is not laid out.
    if (!m_pages || m_page < 0 || m_page >= PageCount())
        return;
    const double s = scale();
    const QSize page = pageSizePx();
    const int contentW = page.width() + 2 * m_deadSpace;
    int x = m_deadSpace - horizontalScrollBar()->value();
    // A page narrower than the viewport is centred, ignoring the dead space and the horizontal
    // scroll.
    if (contentW < viewport()->width())
        x = (viewport()->width() - page.width()) / 2;
    const int y = m_deadSpace - verticalScrollBar()->value();
    try {
        // A page above the image limit is drawn straight into the viewport, and the cache is
        // released rather than holding a huge image.
        if (double(page.width()) * page.height() > kMaxImagePixels) {
            m_cache = QImage();
            m_cachePage = -1;
            painter.fillRect(QRect(QPoint(x, y), page).intersected(viewport()->rect()), m_pageColor);
            PageRenderer::render(painter, *m_pages, m_page, s, QPointF(x, y));
        } else {
            // The cache is keyed on page and scale, so a zoom or resize that changes the scale
            // re-renders it.
            if (m_cachePage != m_page || m_cacheScale != s) {
                m_cache = renderPage(m_page, s);
                m_cachePage = m_page;
                m_cacheScale = s;
            }
            painter.drawImage(QPoint(x, y), m_cache);
        }
    } catch (const ModuleError &e) {
        // A damaged page of an opened archive: the page stays blank and the status says why.
        painter.fillRect(QRect(QPoint(x, y), page).intersected(viewport()->rect()), m_pageColor);
        setStatus(e.message());
    }
    if (!m_highlight.isNull() && m_highlightPage == m_page) {
        // The highlight's mm box is mapped with the same origin and scale as the page.
        const QRectF r(x + m_highlight.x() * s, y + m_highlight.y() * s, m_highlight.width() * s, m_highlight.height() * s);
        painter.fillRect(r, QColor(255, 230, 0, 90));
    }
}

void TppViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (outlineVisible())
        m_outline->setGeometry(0, 0, kOutlineWidth, height());
    // The fitting zooms depend on the viewport size, so a resize changes the scale and the scroll
    // ranges.
    updateScrollBars();
}

void TppViewer::scrollContentsBy(int, int)
{
    // paintEvent() reads the scroll positions itself, so the whole viewport is repainted instead
    // of shifting pixels by dx and dy.
    viewport()->update();
}
