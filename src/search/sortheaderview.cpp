// SortHeaderView: multi-column sort state, its painting and its clicks.
#include "search/sortheaderview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// Widths in pixels: the filter-button strip at a section's right edge, and the slot for the
// sort-place number.
constexpr int FilterButtonWidth = 13;
constexpr int OrderNumberWidth = 9;
}

SortHeaderView::SortHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    // sectionClicked carries no modifiers, so the click uses those saved at press (and merged at
    // release) in m_pressModifiers.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int section) { clickSection(section, m_pressModifiers); });
}

void SortHeaderView::setSortColumns(const QList<SortColumn> &columns)
{
    // An equal list returns here, so setting the same columns neither repaints nor emits
    // sortingChanged.
    if (columns == m_sort)
        return;
    m_sort = columns;
    // Widen a sorted column that no longer fits its caption, arrow and place number.
    for (const SortColumn &c : std::as_const(m_sort)) {
        // Sections in other resize modes are left to their mode, and sections outside the header's
        // range are skipped.
        if (c.section >= 0 && c.section < count() && sectionResizeMode(c.section) == Interactive) {
            const int wanted = sectionSizeFromContents(c.section).width();
            if (sectionSize(c.section) < wanted)
                resizeSection(c.section, wanted);
        }
    }
    viewport()->update();
    Q_EMIT sortingChanged();
}

int SortHeaderView::sortPosition(int section) const
{
    // The returned index is the column's place in the sort, 0 for the first; -1 means the column
    // does not sort.
    for (qsizetype i = 0; i < m_sort.size(); ++i) {
        if (m_sort.at(i).section == section)
            return int(i);
    }
    return -1;
}

void SortHeaderView::clickSection(int section, Qt::KeyboardModifiers modifiers)
{
    if (section < 0)
        return;
    QList<SortColumn> next = m_sort;
    const int at = sortPosition(section);
    auto reversed = [](Qt::SortOrder o) {
        return o == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    // Examples with sort [(2,asc)]: Ctrl+click on 2 gives []; Shift+click on 5 gives
    // [(2,asc),(5,asc)]; a plain click on 2 gives [(2,desc)]; a plain click on 5 gives [(5,asc)].
    // Ctrl wins when Shift is held too.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        if (at >= 0)
            next.removeAt(at);
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        if (at >= 0)
            next[at].order = reversed(next[at].order);
        else
            next.append({section, Qt::AscendingOrder});
    } else if (at >= 0 && m_sort.size() == 1) {
        next[0].order = reversed(next[0].order);
    } else {
        // A plain click on one of several sort columns restarts the sort with that column alone,
        // ascending.
        next = {{section, Qt::AscendingOrder}};
    }
    setSortColumns(next);
}

void SortHeaderView::setFilterButtonsShown(bool shown)
{
    if (m_filterButtons == shown)
        return;
    m_filterButtons = shown;
    viewport()->update();
}

void SortHeaderView::setFilteredSections(const QSet<int> &sections)
{
    m_filtered = sections;
    viewport()->update();
}

QRect SortHeaderView::filterButtonRect(int section) const
{
    // No rectangle is returned for an absent, hidden or too narrow section, so the mouse handlers'
    // hit tests fail for it.
    if (!m_filterButtons || section < 0 || section >= count() || isSectionHidden(section))
        return {};
    const int left = sectionViewportPosition(section);
    const int size = sectionSize(section);
    // Example: a 13 px section gets no button; a 60 px section at viewport x 100 gets a button
    // spanning x 147 to 159.
    if (size <= FilterButtonWidth)
        return {};
    return QRect(left + size - FilterButtonWidth, 0, FilterButtonWidth, height());
}

void SortHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const int at = sortPosition(logicalIndex);
    if (at < 0) {
        option->sortIndicator = QStyleOptionHeader::None;
        return;
    }
    // Qt's styles draw SortDown for an ascending column.
    option->sortIndicator = m_sort.at(at).order == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                     : QStyleOptionHeader::SortUp;
}

void SortHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QRect body = rect;
    // The body shrinks to leave room for the button strip and then the number slot; the base class
    // paints the caption and arrow in what remains.
    const bool button = m_filterButtons && rect.width() > FilterButtonWidth;
    if (button)
        body.setRight(rect.right() - FilterButtonWidth);
    // The place in the sort order gets a slot of its own beside the direction arrow.
    const int at = sortPosition(logicalIndex);
    QRect number;
    // The number appears only when several columns sort and the body is wider than two slots (18
    // px). It shows the 1-based place, for example 2 for the second sort column.
    if (at >= 0 && m_sort.size() > 1 && body.width() > 2 * OrderNumberWidth) {
        number = QRect(body.right() - OrderNumberWidth + 1, body.top(), OrderNumberWidth, body.height());
        body.setRight(number.left() - 1);
    }
    // The base leaves the painter clipped to its own rectangle.
    painter->save();
    QHeaderView::paintSection(painter, body, logicalIndex);
    painter->restore();

    if (number.isValid()) {
        QFont small = font();
        // Two pixels smaller than the header font, at least 7. A font sized in points reports
        // pixelSize -1, so 8 is used then.
        small.setPixelSize(qMax(7, font().pixelSize() > 0 ? font().pixelSize() - 2 : 8));
        painter->save();
        painter->fillRect(number, palette().color(QPalette::Button));
        painter->setFont(small);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(number, Qt::AlignCenter, QString::number(at + 1));
        painter->restore();
    }
    if (button) {
        // The same strip as filterButtonRect, taken from the painted rectangle, whose right() is
        // its last pixel.
        const QRect b(rect.right() - FilterButtonWidth + 1, rect.top(), FilterButtonWidth, rect.height());
        painter->save();
        painter->fillRect(b, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(b.topLeft(), b.bottomLeft());
        // A filled triangle; a filtered column shows it in the highlight colour.
        const QColor glyph = m_filtered.contains(logicalIndex) ? QColor(Qt::blue)
                                                               : palette().color(QPalette::ButtonText);
        const QPoint c = b.center();
        // A downward triangle 6 px wide and 4 px high around the strip's centre.
        const QPolygon triangle{QPoint(c.x() - 3, c.y() - 2), QPoint(c.x() + 3, c.y() - 2),
                                QPoint(c.x(), c.y() + 2)};
        painter->setPen(glyph);
        painter->setBrush(glyph);
        painter->drawPolygon(triangle);
        painter->restore();
    }
}

QSize SortHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // These additions match what paintSection takes away, so a section fitted to its contents
    // leaves the caption uncut.
    if (m_filterButtons)
        size.rwidth() += FilterButtonWidth;
    if (sortPosition(logicalIndex) >= 0 && !isSortIndicatorShown()) {
        // The base counts the arrow only for its own single sort indicator.
        size.rwidth() += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this)
                         + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        if (m_sort.size() > 1)
            size.rwidth() += OrderNumberWidth;
    }
    return size;
}

void SortHeaderView::mousePressEvent(QMouseEvent *event)
{
    m_pressModifiers = event->modifiers();
    // Cleared on every press, so a release emits only for a press that started on a button.
    m_filterPress = -1;
    const int section = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton
        && filterButtonRect(section).contains(event->position().toPoint())) {
        // The button is not a sort click: keep it from the header's own handling.
        m_filterPress = section;
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void SortHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_filterPress >= 0) {
        const int section = m_filterPress;
        m_filterPress = -1;
        event->accept();
        // The click counts only when released over the same section's button; dragging off cancels
        // it.
        if (filterButtonRect(section).contains(event->position().toPoint()))
            Q_EMIT filterButtonClicked(section);
        return;
    }
    // The base emits sectionClicked while it handles the release, so merging here lets a modifier
    // held at either press or release count.
    m_pressModifiers = event->modifiers() | m_pressModifiers;
    QHeaderView::mouseReleaseEvent(event);
}
