// Data grid bound to a ClientDataSet through a DataSetModel.
#include "framework/tdbgrid.h"

#include "data/datasetmodel.h"

#include <QLabel>

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_emptyLabel(new QLabel(viewport()))
{
    setModel(m_model);
    // One cell at a time, so the current index carries the column that selectedIndex reports.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);

    m_emptyLabel->setObjectName(QStringLiteral("EmptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    // Clicks and the context menu still reach the grid under it.
    m_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyLabel->hide();
    // Each change that can alter the row count checks the label again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::updateEmptyLabel);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TDBGrid::updateEmptyLabel);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TDBGrid::updateEmptyLabel);
}

TDBGrid::~TDBGrid() = default;

ClientDataSet *TDBGrid::dataSet() const
{
    return m_model->dataSet();
}

void TDBGrid::setDataSet(ClientDataSet *dataSet)
{
    m_model->setDataSet(dataSet);
    // A new dataset starts at the first column.
    m_selectedColumn = 0;
    updateEmptyLabel();
}

void TDBGrid::setEmptyText(const QString &text)
{
    m_emptyLabel->setText(text);
    updateEmptyLabel();
}

QString TDBGrid::emptyText() const
{
    return m_emptyLabel->text();
}

void TDBGrid::updateEmptyLabel()
{
    const ClientDataSet *ds = dataSet();
    // All four must hold: some text, a dataset, that dataset open, and no rows; a closed or
    // missing dataset shows nothing.
    const bool show = !m_emptyLabel->text().isEmpty() && ds && ds->isOpen() && m_model->rowCount() == 0;
    // The label fills the viewport less an 8-pixel margin on each side.
    m_emptyLabel->setGeometry(viewport()->rect().adjusted(8, 8, -8, -8));
    m_emptyLabel->setVisible(show);
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    m_emptyLabel->setGeometry(viewport()->rect().adjusted(8, 8, -8, -8));
}

int TDBGrid::fieldCount() const
{
    return model() ? model()->columnCount() : 0;
}

int TDBGrid::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    // Without a current cell, for example with no rows, the column last chosen or set is reported.
    return current.isValid() ? current.column() : m_selectedColumn;
}

void TDBGrid::setSelectedIndex(int column)
{
    // Out-of-range columns are ignored: with 3 columns, -1 and 3 change nothing.
    if (column < 0 || column >= fieldCount())
        return;
    m_selectedColumn = column;
    const QModelIndex current = currentIndex();
    // Without rows only the remembered column changes; with rows the current row is kept, or row 0
    // when no cell is current.
    if (model()->rowCount() > 0)
        setCurrentIndex(model()->index(current.isValid() ? current.row() : 0, column));
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // An invalid current cell, for example after its row was removed, leaves the remembered column
    // as it was.
    if (current.isValid())
        m_selectedColumn = current.column();
    QTableView::currentChanged(current, previous);
}
