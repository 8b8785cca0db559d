// Data grid bound to a ClientDataSet: the grid family whose Enter key the base form
// turns into moving to the next column. An open dataset without rows can show a text
// over the empty grid.
#pragma once

#include <QTableView>

class ClientDataSet;
class DataSetModel;
class QLabel;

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

    // Shown in the middle of the grid while its dataset is open and has no row; empty
    // shows nothing.
    void setEmptyText(const QString &text);
    QString emptyText() const;
    // The label that shows the empty text, for the window's own look and its tests.
    QLabel *emptyLabel() const { return m_emptyLabel; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateEmptyLabel();

    DataSetModel *m_model;
    QLabel *m_emptyLabel;
    int m_selectedColumn = 0;
};
