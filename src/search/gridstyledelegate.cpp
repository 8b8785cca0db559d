// GridStyleDelegate: cell colours and fonts from a style sheet.
#include "search/gridstyledelegate.h"

GridStyleDelegate::GridStyleDelegate(const GridStyles::Sheet &sheet, QObject *parent)
    : QStyledItemDelegate(parent), m_sheet(sheet)
{
}

const GridStyles::Element &GridStyleDelegate::elementFor(int row, bool selected, bool active) const
{
    if (selected)
        return active ? m_sheet.Selection : m_sheet.Inactive;
    // Rows count from one for the user: the second row is the first even one.
    return row % 2 == 1 ? m_sheet.ContentEven : m_sheet.ContentOdd;
}

void GridStyleDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const bool selected = option->state.testFlag(QStyle::State_Selected);
    const bool active = option->state.testFlag(QStyle::State_Active);
    const GridStyles::Element &e = elementFor(index.row(), selected, active);

    // The cell carries the element's colours itself, so the platform style neither shades
    // the selection nor draws its own alternate rows over them.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option->features &= ~QStyleOptionViewItem::Alternate;
    option->backgroundBrush = e.background;
    option->font = e.font;
    option->fontMetrics = QFontMetrics(e.font);
    if (e.text.isValid())
        option->palette.setColor(QPalette::Text, e.text);
}
