// FixedColumnsGrid: the table view of fixed positions, kept on the dataset's record.
#include "search/fixedcolumnsgrid.h"

#include "data/clientdataset.h"
#include "search/fixedcolumnsmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>

Q_LOGGING_CATEGORY(lcFixedColumnsGrid, "preembarque.search.grid")

namespace {

// Lets the grid's owner colour each cell before the usual painting.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(FixedColumnsGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        m_grid->drawCell(painter, opt, index);
        if (index.flags() & Qt::ItemIsUserCheckable) {
            // The style draws the box in the base colour and the tick in the text colour:
            // the grid's own pair keeps the tick visible on a row of any colour, the
            // highlighted one's white text included.
            const QPalette own = m_grid->palette();
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                opt.palette.setColor(group, QPalette::Base, own.color(group, QPalette::Base));
                opt.palette.setColor(group, QPalette::Text, own.color(group, QPalette::Text));
                opt.palette.setColor(group, QPalette::WindowText, own.color(group, QPalette::WindowText));
            }
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    FixedColumnsGrid *m_grid;
};

} // namespace

FixedColumnsGrid::FixedColumnsGrid(int positions, QWidget *parent)
    : QTableView(parent), m_model(new FixedColumnsModel(positions, this))
{
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // A clearable sort indicator lets a third click on the same title drop the indicator, and the
    // view then asks the model to sort by -1, which restores the dataset's order.
    horizontalHeader()->setSortIndicatorClearable(true);
    // This must come before sorting is enabled, because enabling it sorts at once by the header's
    // indicator section; with section -1 the rows keep the dataset's order.
    clearSort();
    setSortingEnabled(true);
}

FixedColumnsGrid::~FixedColumnsGrid() = default;

ClientDataSet *FixedColumnsGrid::dataSet() const
{
    return m_model->dataSet();
}

void FixedColumnsGrid::setDataSet(ClientDataSet *dataSet)
{
    // The previous dataset's record link is dropped first, so a grid moved to another dataset no
    // longer follows the old one.
    disconnect(m_recordLink);
    m_model->setDataSet(dataSet);
    if (dataSet)
        m_recordLink = connect(dataSet, &ClientDataSet::recordChanged, this, [this] { followRecord(); });
    // Runs even for a null dataset, where it clears the current index.
    followRecord();
}

void FixedColumnsGrid::drawCell(QPainter *painter, QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (m_customDraw)
        m_customDraw(painter, option, index);
}

void FixedColumnsGrid::clearSort()
{
    // Section -1 hides the indicator, and sort(-1) empties the model's row maps.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->sort(-1);
}

void FixedColumnsGrid::setFixedColumnWidth(int position, int width)
{
    // The width is remembered so that setAutoWidth can restore it on each call.
    m_fixedWidths.insert(position, width);
    horizontalHeader()->setSectionResizeMode(position, QHeaderView::Fixed);
    setColumnWidth(position, width);
}

void FixedColumnsGrid::setAutoWidth(bool on, const QHash<int, int> &minimums)
{
    QHeaderView *header = horizontalHeader();
    // Without this the last section would stretch on its own even with auto width off.
    header->setStretchLastSection(false);
    for (int p = 0; p < m_model->columnCount(); ++p) {
        if (m_fixedWidths.contains(p)) {
            header->setSectionResizeMode(p, QHeaderView::Fixed);
            setColumnWidth(p, m_fixedWidths.value(p));
            continue;
        }
        // Off, each visible column is fitted to its content and then raised to its minimum; for
        // example content 40 px with a minimum of 60 gives 60. A position with no minimum reads 0,
        // so it is never raised.
        header->setSectionResizeMode(p, on ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!on && !isColumnHidden(p))
            resizeColumnToContents(p);
        if (!on && columnWidth(p) < minimums.value(p))
            setColumnWidth(p, minimums.value(p));
    }
}

void FixedColumnsGrid::setBulkEdit(bool on)
{
    // Setting the same state again does nothing, so followRecord runs only when bulk edit really
    // ends.
    if (m_bulk == on)
        return;
    m_bulk = on;
    m_model->setBulkEdit(on);
    // Catches up with the record moves the grid ignored while bulk edit was on.
    if (!on)
        followRecord();
}

int FixedColumnsGrid::currentGridRow() const
{
    const ClientDataSet *ds = dataSet();
    // recNo is 1-based, so a value below 1 means there is no current record.
    if (!ds || !ds->isOpen() || ds->recNo() < 1)
        return -1;
    return m_model->gridRow(ds->recNo() - 1);
}

bool FixedColumnsGrid::toggleTicks()
{
    const int check = m_model->checkColumn();
    const QModelIndex current = currentIndex();
    // Gives up when there is no check column, when it is hidden or when there is no current cell.
    if (check < 0 || isColumnHidden(check) || !current.isValid())
        return false;
    const QModelIndex currentBox = m_model->index(current.row(), check);
    // An unbound or missing field gives no check box, and then there is nothing to toggle.
    if (!(currentBox.flags() & Qt::ItemIsUserCheckable))
        return false;
    // The current row comes first and the selected rows follow, each only once; sorting then puts
    // them in top-to-bottom grid order.
    QList<int> rows{current.row()};
    for (const QModelIndex &selected : selectionModel()->selectedRows()) {
        if (!rows.contains(selected.row()))
            rows << selected.row();
    }
    std::sort(rows.begin(), rows.end());
    // Every row takes the opposite of the current row's tick, so a mixed selection ends alike.
    const int state = currentBox.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    ClientDataSet *ds = dataSet();
    // The current row's dataset row is kept because each setData below moves the dataset's record.
    const qsizetype record = m_model->dataSetRow(current.row());
    {
        // Ticking moves the dataset's record to each row; the grid stays where it is.
        setBulkEdit(true);
        // The guard ends bulk edit even if a step throws; at that point followRecord finds the
        // grid already on the record's row and so keeps the selection.
        const auto bulkEnd = qScopeGuard([this] { setBulkEdit(false); });
        for (int row : std::as_const(rows)) {
            // setData returns false when the edit failed and its error was shown; the loop stops
            // there and the rows already changed stay changed.
            if (!m_model->setData(m_model->index(row, check), state, Qt::CheckStateRole))
                break;
        }
        // Called from Qt's event handling: a failure must not escape into it.
        try {
            // The dataset row is 0-based and recNo is 1-based: dataset row 4 is record 5.
            if (ds && ds->isOpen() && ds->recNo() != record + 1)
                ds->setRecNo(record + 1);
        } catch (const std::exception &e) {
            qCWarning(lcFixedColumnsGrid, "não foi possível voltar à linha atual: %s", e.what());
        }
    }
    return true;
}

void FixedColumnsGrid::keyPressEvent(QKeyEvent *event)
{
    // Only Space with no modifier apart from the keypad flag toggles; when toggleTicks declines,
    // the key goes on to the table view as usual.
    if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && toggleTicks()) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FixedColumnsGrid::followRecord()
{
    // m_syncing breaks the loop where currentChanged moves the record, recordChanged fires and
    // this method would move the grid again.
    if (m_syncing || m_bulk)
        return;
    const int row = currentGridRow();
    // Already there: setting the current index again would drop a selection of several rows.
    if (row >= 0 && currentIndex().isValid() && currentIndex().row() == row)
        return;
    m_syncing = true;
    if (row < 0) {
        setCurrentIndex({});
    } else {
        // Keeps the user's column; without one it takes the first visible position, and column 0
        // if every position is hidden.
        int column = currentIndex().isValid() ? currentIndex().column() : -1;
        for (int p = 0; column < 0 && p < m_model->columnCount(); ++p) {
            if (!isColumnHidden(p))
                column = p;
        }
        // The currentChanged this call sets off returns early because m_syncing is set.
        setCurrentIndex(m_model->index(row, qMax(0, column)));
    }
    m_syncing = false;
}

void FixedColumnsGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class runs first so the view's own current-cell handling is done before the record
    // moves.
    QTableView::currentChanged(current, previous);
    ClientDataSet *ds = dataSet();
    if (m_syncing || m_bulk || !current.isValid() || !ds || !ds->isOpen())
        return;
    const qsizetype row = m_model->dataSetRow(current.row());
    // A grid row outside the row maps gives -1; a row that already shows the current record needs
    // no move.
    if (row < 0 || row == ds->recNo() - 1)
        return;
    m_syncing = true;
    // Called from Qt's event handling: a failure must not escape into it.
    try {
        ds->setRecNo(row + 1);
    } catch (const std::exception &e) {
        qCWarning(lcFixedColumnsGrid, "não foi possível ir para a linha clicada: %s", e.what());
    }
    m_syncing = false;
}
