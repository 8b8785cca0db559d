// Data grid bound to a ClientDataSet through a DataSetModel.
#include "framework/tdbgrid.h"

#include "data/datasetmodel.h"

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

TDBGrid::~TDBGrid() = default;

ClientDataSet *TDBGrid::dataSet() const
{
    return m_model->dataSet();
}

void TDBGrid::setDataSet(ClientDataSet *dataSet)
{
    m_model->setDataSet(dataSet);
    m_selectedColumn = 0;
}

int TDBGrid::fieldCount() const
{
    return model() ? model()->columnCount() : 0;
}

int TDBGrid::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : m_selectedColumn;
}

void TDBGrid::setSelectedIndex(int column)
{
    if (column < 0 || column >= fieldCount())
        return;
    m_selectedColumn = column;
    const QModelIndex current = currentIndex();
    if (model()->rowCount() > 0)
        setCurrentIndex(model()->index(current.isValid() ? current.row() : 0, column));
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current.isValid())
        m_selectedColumn = current.column();
    QTableView::currentChanged(current, previous);
}
