// Data grid bound to a ClientDataSet: the grid family whose Enter key the base form
// turns into moving to the next column.
#pragma once

#include <QTableView>

class ClientDataSet;
class DataSetModel;

class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    ClientDataSet *dataSet() const;
    // Shows `dataSet` through a DataSetModel owned by the grid; null unbinds.
    void setDataSet(ClientDataSet *dataSet);

    // Number of columns (fields) shown.
    int fieldCount() const;
    // Index of the selected column, kept also while the dataset has no rows.
    int selectedIndex() const;
    void setSelectedIndex(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    DataSetModel *m_model;
    int m_selectedColumn = 0;
};
