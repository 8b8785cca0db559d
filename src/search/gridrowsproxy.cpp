// GridRowsProxy: a row mapping over the source, rebuilt when the source changes.
#include "search/gridrowsproxy.h"

#include "data/valuecompare.h"

#include <QSet>
#include <algorithm>

GridRowsProxy::GridRowsProxy(QObject *parent) : QAbstractProxyModel(parent) {}

void GridRowsProxy::setSourceModel(QAbstractItemModel *model)
{
    // The reset wraps the source swap, so views never see the old rows against the new source.
    beginResetModel();
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    QAbstractProxyModel::setSourceModel(model);
    connectSource();
    rebuild();
    endResetModel();
}

void GridRowsProxy::connectSource()
{
    QAbstractItemModel *src = sourceModel();
    if (!src)
        return;
    // The proxy's reset begins when the source's does, and the row map is rebuilt before the reset
    // ends.
    m_links << connect(src, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    m_links << connect(src, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    m_links << connect(src, &QAbstractItemModel::rowsAboutToBeInserted, this,
                       [this](const QModelIndex &, int first, int last) {
                           // While rows are rearranged, an insert can land anywhere in the
                           // filtered and sorted order, so it becomes a reset; otherwise rows map
                           // one to one and the insert passes through.
                           if (isRearranged())
                               beginResetModel();
                           else
                               beginInsertRows({}, first, last);
                       });
    m_links << connect(src, &QAbstractItemModel::rowsInserted, this, [this] {
        if (isRearranged()) {
            rebuild();
            endResetModel();
        } else {
            endInsertRows();
        }
    });
    m_links << connect(src, &QAbstractItemModel::dataChanged, this,
                       [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                           // A value change can move a row in the order or in or out of a filter,
                           // so while rearranged everything is rebuilt.
                           if (isRearranged()) {
                               resetAll();
                               return;
                           }
                           // Without rearrangement, proxy and source positions are the same.
                           Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()),
                                              index(bottomRight.row(), bottomRight.column()));
                       });
    m_links << connect(src, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    // Structural changes other than appends do not happen in a dataset model; a reset
    // covers them should they ever come.
    m_links << connect(src, &QAbstractItemModel::layoutChanged, this, [this] { resetAll(); });
    m_links << connect(src, &QAbstractItemModel::rowsRemoved, this, [this] { resetAll(); });
    m_links << connect(src, &QAbstractItemModel::columnsInserted, this, [this] { resetAll(); });
    m_links << connect(src, &QAbstractItemModel::columnsRemoved, this, [this] { resetAll(); });
}

void GridRowsProxy::resetAll()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

void GridRowsProxy::setSortKeys(const QList<SortKey> &keys)
{
    // Equal keys cause no reset.
    if (keys == m_sort)
        return;
    m_sort = keys;
    resetAll();
}

void GridRowsProxy::setColumnFilter(int column, const QString &text)
{
    // A new filter text for a column replaces the old one.
    m_filters.insert(column, text);
    resetAll();
}

void GridRowsProxy::clearColumnFilter(int column)
{
    // A reset happens only when a filter was actually removed.
    if (m_filters.remove(column))
        resetAll();
}

void GridRowsProxy::clearColumnFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    resetAll();
}

void GridRowsProxy::rebuild()
{
    m_rows.clear();
    m_inverse.clear();
    QAbstractItemModel *src = sourceModel();
    // When nothing is rearranged both maps stay empty, and row counts and mappings go straight to
    // the source.
    if (!src || !isRearranged())
        return;
    const int count = src->rowCount();
    const int columns = src->columnCount();
    m_rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        bool keep = true;
        for (auto it = m_filters.cbegin(); keep && it != m_filters.cend(); ++it) {
            // Every filter must match the whole display text exactly; a filter on a column the
            // source lacks drops every row.
            keep = it.key() < columns
                   && src->index(r, it.key()).data(Qt::DisplayRole).toString() == it.value();
        }
        if (keep)
            m_rows.append(r);
    }
    // Sort keys naming a column outside the source are skipped.
    QList<SortKey> keys;
    for (const SortKey &k : std::as_const(m_sort)) {
        if (k.first >= 0 && k.first < columns)
            keys.append(k);
    }
    // Filtered but with no usable key, the kept rows stay in source order.
    if (keys.isEmpty())
        return;
    // Read every key value once: comparisons then never go through the model.
    QList<QList<QVariant>> values(count);
    for (int r : std::as_const(m_rows)) {
        QList<QVariant> &v = values[r];
        v.reserve(keys.size());
        for (const SortKey &k : std::as_const(keys))
            v.append(src->index(r, k.first).data(Qt::EditRole));
    }
    // Keys are tried in order, and the first one that differs decides. For example, with keys (2,
    // ascending) and (0, descending), rows equal in column 2 are ordered by column 0 from high to
    // low; rows equal in every key keep source order because the sort is stable.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const int c = valuecompare::compare(values[a][i], values[b][i]);
            if (c != 0)
                return keys[i].second == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
}

// Reads every source row, whatever the filters are, and collapses equal texts; the texts are
// sorted for the locale. A negative limit keeps them all, and a limit of 0 returns none.
QStringList GridRowsProxy::distinctTexts(int column, int limit) const
{
    QAbstractItemModel *src = sourceModel();
    if (!src || column < 0 || column >= src->columnCount())
        return {};
    QSet<QString> seen;
    const int count = src->rowCount();
    for (int r = 0; r < count; ++r)
        seen.insert(src->index(r, column).data(Qt::DisplayRole).toString());
    QStringList texts(seen.begin(), seen.end());
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    if (limit >= 0 && texts.size() > limit)
        texts.resize(limit);
    return texts;
}

QModelIndex GridRowsProxy::index(int row, int column, const QModelIndex &parent) const
{
    // Bounds are checked against the proxy's counts, not the source's.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridRowsProxy::parent(const QModelIndex &) const
{
    return {};
}

int GridRowsProxy::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return isRearranged() ? int(m_rows.size()) : sourceModel()->rowCount();
}

int GridRowsProxy::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

QModelIndex GridRowsProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    // While rearranged, the proxy row is looked up in m_rows; a row outside it maps to an invalid
    // index.
    const int row = isRearranged() ? m_rows.value(proxyIndex.row(), -1) : proxyIndex.row();
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex GridRowsProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    if (!isRearranged())
        return index(sourceIndex.row(), sourceIndex.column());
    // The inverse map is built on the first lookup and kept until rebuild clears it; a source row
    // that a filter dropped maps to -1, which gives an invalid index.
    if (m_inverse.isEmpty()) {
        m_inverse.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_inverse.insert(m_rows.at(i), int(i));
    }
    const int row = m_inverse.value(sourceIndex.row(), -1);
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant GridRowsProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}
