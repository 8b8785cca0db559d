// Table model over a ClientDataSet for QTableView: one column per field captioned with
// its display name, rows in the dataset's current order and filter, packets on scroll.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "data/clientdataset.h"

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    ClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet *dataSet);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the field's text; EditRole: the value itself.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
    qsizetype m_rowCount = 0;
};
