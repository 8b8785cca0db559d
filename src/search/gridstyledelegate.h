// Paints grid cells by a style sheet: content, even and odd rows, and the selected row
// (focused or not) each with their own background, text colour and font.
#pragma once

#include "search/gridstyles.h"

#include <QStyledItemDelegate>

class GridStyleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GridStyleDelegate(const GridStyles::Sheet &sheet, QObject *parent = nullptr);

    const GridStyles::Sheet &sheet() const { return m_sheet; }

    // The element a cell of `row` is drawn with, selected or not, in a focused grid or not.
    const GridStyles::Element &elementFor(int row, bool selected, bool active) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    GridStyles::Sheet m_sheet;
};
