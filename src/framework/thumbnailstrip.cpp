// Thumbnails are drawn on demand: the list asks for a page's image only when it paints
// that row, and uniform item sizes keep it from asking for the others.
#include "framework/thumbnailstrip.h"

#include "common/moduleerror.h"
#include "reportengine/reportoutputsettings.h"
#include "reportengine/tppviewer.h"

#include <QAbstractListModel>
#include <QCache>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {
// Enough for a few screens of thumbnails; older ones are drawn again when they return.
constexpr int kCachedImages = 200;
} // namespace

// One row for each page the viewer has laid out, row n being page n + 1; images are made in data()
// and kept in a cache.
class ThumbnailModel : public QAbstractListModel
{
public:
    explicit ThumbnailModel(TppViewer *viewer, QObject *parent) : QAbstractListModel(parent), m_viewer(viewer) {}

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            // Rows count from 0, page numbers from 1.
            return QString::number(index.row() + 1);
        case Qt::DecorationRole: {
            // The selection marks the thumbnail's number, not a tint over the page.
            const QPixmap page = image(index.row());
            QIcon icon;
            icon.addPixmap(page, QIcon::Normal);
            icon.addPixmap(page, QIcon::Selected);
            return icon;
        }
        case Qt::ToolTipRole:
            return u"Página %1"_s.arg(index.row() + 1);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignHCenter | Qt::AlignTop);
        default:
            return {};
        }
    }

    // Follows the viewer's pages: new ones start afresh, more laid out ones are
    // appended, and final page counts redraw the thumbnails in sight.
    void update()
    {
        const PageModelPtr pages = m_viewer->pages();
        const int count = m_viewer->PageCount();
        // Another page model, or fewer pages than rows, means the pages started over: a reset that
        // drops every cached image; more pages only append rows and keep the cache.
        if (pages != m_pages || count < m_rows) {
            beginResetModel();
            m_pages = pages;
            m_rows = count;
            m_images.clear();
            endResetModel();
        } else if (count > m_rows) {
            beginInsertRows({}, m_rows, count - 1);
            m_rows = count;
            endInsertRows();
        }
        // m_complete starts true, so this fires only when a layout seen incomplete finishes: every
        // cached image is dropped and all rows report new decorations, so the rows in sight draw
        // again.
        if (m_viewer->pagesComplete() && !m_complete && m_rows > 0) {
            m_images.clear();
            Q_EMIT dataChanged(index(0), index(m_rows - 1), {Qt::DecorationRole});
        }
        m_complete = m_viewer->pagesComplete();
    }

    // Counts drawings only; cache hits do not add to it.
    mutable int renders = 0;

private:
    QPixmap image(int row) const
    {
        if (const QPixmap *cached = m_images.object(row))
            return *cached;
        ++renders;
        // Without pages a 210 by 297 page is assumed; max with 1 keeps a zero page width from
        // dividing by zero.
        const QSizeF size = m_pages ? m_pages->pageSize() : QSizeF(210, 297);
        const double scale = ThumbnailStrip::kImageWidth / std::max(1.0, size.width());
        QImage page;
        try {
            page = m_viewer->renderPage(row, scale);
        } catch (const ModuleError &) {
            // A damaged archive page: a blank thumbnail; the viewer says why when shown.
            page = QImage(ThumbnailStrip::kImageWidth, qRound(size.height() * scale), QImage::Format_RGB32);
            page.fill(m_viewer->pageColor());
        }
        QPainter painter(&page);
        painter.setPen(QColor(96, 96, 96));
        painter.drawRect(page.rect().adjusted(0, 0, -1, -1));
        painter.end();
        // The cache owns the pointer and may delete it when evicting it, so the copy returned is
        // taken before insert.
        auto *pixmap = new QPixmap(QPixmap::fromImage(page));
        const QPixmap copy = *pixmap;
        m_images.insert(row, pixmap);
        return copy;
    }

    TppViewer *m_viewer;
    PageModelPtr m_pages;
    int m_rows = 0;
    bool m_complete = true;
    // Each pixmap costs 1, so at most 200 are kept.
    mutable QCache<int, QPixmap> m_images{kCachedImages};
};

ThumbnailStrip::ThumbnailStrip(TppViewer *viewer, QWidget *parent)
    : QListView(parent), m_viewer(viewer), m_model(new ThumbnailModel(viewer, this))
{
    setObjectName(u"Thumbnails"_s);
    setModel(m_model);
    // One column of fixed items from top to bottom, with no wrapping.
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click shows the page and leaves the keyboard where it was (the page-number box).
    setFocusPolicy(Qt::NoFocus);
    // Until followViewer finds pages, icons fit a landscape 297 by 210 page: kImageWidth wide and
    // kImageWidth × 210 / 297 high.
    const QSizeF page = QSizeF(297, 210);
    setIconSize(QSize(kImageWidth, qRound(kImageWidth * page.height() / page.width())));
    setSpacing(ReportOutputSettings().thumbnailDeadSpace / 3);
    QPalette p = palette();
    p.setColor(QPalette::Base, viewer->backgroundColor());
    setPalette(p);

    connect(viewer, &TppViewer::pagesChanged, this, &ThumbnailStrip::followViewer);
    connect(viewer, &TppViewer::pageChanged, this, [this] {
        // A page not yet a row (beyond those laid out) gives an invalid index and is skipped.
        const QModelIndex current = m_model->index(m_viewer->AbsolutePageNo() - 1);
        if (!current.isValid())
            return;
        setCurrentIndex(current);
        scrollTo(current);
    });
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // Row n shows page n + 1; the viewer moves first, then pageChosen is emitted.
        m_viewer->GotoPage(index.row() + 1);
        Q_EMIT pageChosen(index.row() + 1);
    });
    // Syncs with whatever the viewer already shows when the strip is created.
    followViewer();
}

ThumbnailStrip::~ThumbnailStrip() = default;

int ThumbnailStrip::renderCount() const
{
    return m_model->renders;
}

void ThumbnailStrip::followViewer()
{
    const PageModelPtr pages = m_viewer->pages();
    const ReportOutputSettings &output = m_viewer->outputSettings();
    if (pages) {
        const QSizeF page = pages->pageSize();
        if (page.width() > 0)
            setIconSize(QSize(kImageWidth, qRound(kImageWidth * page.height() / page.width())));
    }
    setSpacing(output.thumbnailDeadSpace / 3);
    // Room for the image, spacing and frame on both sides and a vertical scroll bar, so the scroll
    // bar never covers a thumbnail.
    setFixedWidth(kImageWidth + 2 * spacing() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
    m_model->update();
    // Hidden without pages, or when the output settings disable or hide thumbnails.
    setVisible(pages && output.thumbnailsEnabled && output.thumbnailsVisible);
    const QModelIndex current = m_model->index(m_viewer->AbsolutePageNo() - 1);
    // The current row is set only when it differs, so an unchanged page does not reselect it.
    if (current.isValid() && currentIndex() != current)
        setCurrentIndex(current);
}
