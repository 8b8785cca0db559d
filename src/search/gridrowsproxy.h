// The rows a grid shows of its source model, sorted by several columns in either
// direction and narrowed to rows whose column shows a chosen text. With no sort and no
// filter it passes the source through row for row, so packets fetched on scroll and
// resets cost nothing extra.
#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QPair>

class GridRowsProxy : public QAbstractProxyModel
{
    Q_OBJECT

public:
    using SortKey = QPair<int, Qt::SortOrder>;

    explicit GridRowsProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;

    // Sort columns, first sort column first; an empty list keeps the source order.
    void setSortKeys(const QList<SortKey> &keys);
    const QList<SortKey> &sortKeys() const { return m_sort; }

    // Shows only rows whose `column` displays `text`; clearColumnFilter() shows all again.
    void setColumnFilter(int column, const QString &text);
    void clearColumnFilter(int column);
    void clearColumnFilters();
    const QHash<int, QString> &columnFilters() const { return m_filters; }

    // Distinct display texts of `column` over every source row, sorted, at most `limit`.
    QStringList distinctTexts(int column, int limit) const;

    // True when rows are reordered or narrowed (the mapping is not row for row).
    bool isRearranged() const { return !m_sort.isEmpty() || !m_filters.isEmpty(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    // The row indicator shows no numbers, only which row is current.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void connectSource();
    void rebuild();
    void resetAll();

    QList<SortKey> m_sort;
    QHash<int, QString> m_filters;
    QList<int> m_rows;             // proxy row -> source row, only while rearranged
    mutable QHash<int, int> m_inverse;  // source row -> proxy row, built on demand
    QList<QMetaObject::Connection> m_links;
};
