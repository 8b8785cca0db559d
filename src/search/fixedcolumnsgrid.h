// A grid of fixed column positions over a ClientDataSet (through FixedColumnsModel): the
// current row follows the dataset's current record and back, whole rows are selected,
// a title click sorts the grid's rows (a third click restores the dataset's order), and
// each cell may be recoloured before it is painted. Space toggles the check box of the
// current row and of every selected row; a check box keeps the grid's own colours, so its
// tick shows on a highlighted row too.
#pragma once

#include <QHash>
#include <QTableView>
#include <functional>

class ClientDataSet;
class FixedColumnsModel;
class QStyleOptionViewItem;

class FixedColumnsGrid : public QTableView
{
    Q_OBJECT

public:
    // Called for every cell before it is painted; it may change the option's palette and
    // paint the cell's background.
    using CustomDrawCell =
        std::function<void(QPainter *painter, QStyleOptionViewItem &option, const QModelIndex &index)>;

    FixedColumnsGrid(int positions, QWidget *parent = nullptr);
    ~FixedColumnsGrid() override;

    FixedColumnsModel *columns() const { return m_model; }
    ClientDataSet *dataSet() const;
    void setDataSet(ClientDataSet *dataSet);

    void setCustomDrawCell(CustomDrawCell hook) { m_customDraw = std::move(hook); }
    void drawCell(QPainter *painter, QStyleOptionViewItem &option, const QModelIndex &index) const;

    // Back to the dataset's own order, without a sort indicator.
    void clearSort();

    // On: the visible columns share the grid's width. Off: each visible column fits its
    // content. Fixed-width columns keep their width either way; `minimums` holds the
    // least width of some positions.
    void setAutoWidth(bool on, const QHash<int, int> &minimums = {});
    // A position whose width never changes.
    void setFixedColumnWidth(int position, int width);

    // While on, the grid does not follow the dataset's record moves and the model gathers
    // value changes into one update; turning it off shows the current record again.
    void setBulkEdit(bool on);

    // Grid row of the current record; -1 without one.
    int currentGridRow() const;

    // Gives the current row and every selected row the opposite of the current row's tick.
    // False when the grid shows no check box for the current row.
    bool toggleTicks();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followRecord();

    FixedColumnsModel *m_model;
    CustomDrawCell m_customDraw;
    QMetaObject::Connection m_recordLink;
    QHash<int, int> m_fixedWidths;
    bool m_syncing = false;
    bool m_bulk = false;
};
