// FixedColumnsModel: grid positions bound to fields by name, over a ClientDataSet.
#include "search/fixedcolumnsmodel.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/valuecompare.h"
#include "framework/errordisplay.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// Every position starts unbound: empty names, field index -1 and a title that is not blank. The
// column count stays at `positions`.
FixedColumnsModel::FixedColumnsModel(int positions, QObject *parent)
    : QAbstractTableModel(parent),
      m_bindings(positions),
      m_fieldIndex(positions, -1),
      m_blankHeader(positions, false)
{
}

ClientDataSet *FixedColumnsModel::dataSet() const
{
    return m_dataSet;
}

void FixedColumnsModel::setDataSet(ClientDataSet *dataSet)
{
    // Links to the previous dataset are dropped so that its signals no longer reach this model.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        // After the dataset is destroyed, the guarded pointer reads null, so reload shows no rows.
        m_links << connect(dataSet, &QObject::destroyed, this, [this] { reload(); });
        m_links << connect(dataSet, &ClientDataSet::dataSetChanged, this, [this] { reload(); });
        m_links << connect(dataSet, &ClientDataSet::rowsFetched, this,
                           [this](qsizetype first, qsizetype last) {
                               // While sorted, fetched rows have to be placed among the sorted
                               // ones, so the whole order is rebuilt instead of appending.
                               if (m_sortColumn >= 0) {
                                   reload();
                                   return;
                               }
                               // Unsorted, grid rows are dataset rows, so the fetched range is
                               // appended at the same row numbers; the count is updated between
                               // begin and end as Qt requires.
                               beginInsertRows({}, int(first), int(last));
                               m_rowCount = int(m_dataSet->recordCount());
                               endInsertRows();
                           });
        m_links << connect(dataSet, &ClientDataSet::rowChanged, this, [this](qsizetype row) {
            // The row repaints where it already sits in the grid and is not sorted again; in bulk
            // edit the single update in setBulkEdit covers it.
            const int at = gridRow(row);
            if (m_bulk || at < 0)
                return;
            Q_EMIT dataChanged(index(at, 0), index(at, columnCount() - 1));
        });
    }
    reload();
}

void FixedColumnsModel::bindColumn(int position, const QString &fieldName)
{
    // With 5 positions the message gives the valid range 0 to 4.
    if (position < 0 || position >= m_bindings.size())
        throw ModuleError(u"A grade não tem a coluna de posição %1 (posições 0 a %2)."_s
                              .arg(position)
                              .arg(m_bindings.size() - 1));
    m_bindings[position] = fieldName;
    // Every position is looked up again, not just this one.
    resolveFields();
    Q_EMIT headerDataChanged(Qt::Horizontal, position, position);
    // An empty model would give invalid indexes, so nothing is emitted then.
    if (m_rowCount > 0)
        Q_EMIT dataChanged(index(0, position), index(m_rowCount - 1, position));
}

QString FixedColumnsModel::boundField(int position) const
{
    return m_bindings.value(position);
}

void FixedColumnsModel::clearBindings()
{
    for (QString &name : m_bindings)
        name.clear();
    reload();
}

void FixedColumnsModel::setCheckColumn(int position)
{
    m_checkColumn = position;
    // Only the new position is repainted; -1 repaints nothing.
    if (m_rowCount > 0 && position >= 0)
        Q_EMIT dataChanged(index(0, position), index(m_rowCount - 1, position));
}

void FixedColumnsModel::setBlankHeader(int position, bool blank)
{
    // An out-of-range position is ignored here, while bindColumn throws for it.
    if (position < 0 || position >= m_blankHeader.size())
        return;
    m_blankHeader[position] = blank;
    Q_EMIT headerDataChanged(Qt::Horizontal, position, position);
}

qsizetype FixedColumnsModel::dataSetRow(int gridRow) const
{
    // Empty maps mean the identity; while sorted, a row outside the map gives -1.
    return m_toDataSet.isEmpty() ? gridRow : m_toDataSet.value(gridRow, -1);
}

int FixedColumnsModel::gridRow(qsizetype dataSetRow) const
{
    if (dataSetRow < 0 || dataSetRow >= m_rowCount)
        return -1;
    return m_toGrid.isEmpty() ? int(dataSetRow) : m_toGrid.at(dataSetRow);
}

bool FixedColumnsModel::isTicked(const QVariant &value)
{
    // Null is never ticked; numeric types are compared with the integer 1 through valuecompare,
    // and text is trimmed, so " 1" counts and "01" does not.
    if (value.isNull())
        return false;
    if (valuecompare::isNumeric(value.metaType()))
        return valuecompare::compare(value, QVariant(qint64(1))) == 0;
    return value.toString().trimmed() == u"1";
}

void FixedColumnsModel::setBulkEdit(bool on)
{
    if (m_bulk == on)
        return;
    m_bulk = on;
    // One update over the whole table replaces the row updates skipped while bulk edit was on.
    if (!on && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

void FixedColumnsModel::reload()
{
    beginResetModel();
    // A null or closed dataset gives zero rows.
    m_rowCount = m_dataSet && m_dataSet->isOpen() ? int(m_dataSet->recordCount()) : 0;
    // Fields are resolved before the order is built because buildOrder reads them through fieldAt.
    resolveFields();
    buildOrder();
    endResetModel();
}

void FixedColumnsModel::resolveFields()
{
    for (qsizetype p = 0; p < m_bindings.size(); ++p) {
        // An empty name, no dataset or a name the dataset does not have each leave -1.
        const Field *f = m_dataSet && !m_bindings.at(p).isEmpty()
                             ? m_dataSet->findField(m_bindings.at(p))
                             : nullptr;
        m_fieldIndex[p] = f ? f->index() : -1;
    }
}

void FixedColumnsModel::buildOrder()
{
    m_toDataSet.clear();
    m_toGrid.clear();
    const int field = m_sortColumn >= 0 ? fieldAt(m_sortColumn) : -1;
    // No sort, a sort position with no field, or fewer than two rows leaves both maps empty, which
    // stands for the identity.
    if (field < 0 || m_rowCount < 2)
        return;
    m_toDataSet.resize(m_rowCount);
    // Grid rows start as 0..n-1 and are stable-sorted, so equal values keep the dataset's order.
    // Ascending values b, a, b give 1, 0, 2.
    std::iota(m_toDataSet.begin(), m_toDataSet.end(), qsizetype(0));
    ClientDataSet *ds = m_dataSet;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_toDataSet.begin(), m_toDataSet.end(), [&](qsizetype a, qsizetype b) {
        const int c = valuecompare::compare(ds->valueAt(a, field), ds->valueAt(b, field));
        return descending ? c > 0 : c < 0;
    });
    m_toGrid.resize(m_rowCount);
    // This inverts the map: with 1, 0, 2, dataset row 1 sits at grid row 0, and rows 0 and 2 sit
    // at grid rows 1 and 2.
    for (int g = 0; g < m_rowCount; ++g)
        m_toGrid[m_toDataSet.at(g)] = g;
}

int FixedColumnsModel::fieldAt(int position) const
{
    if (!m_dataSet || position < 0 || position >= m_fieldIndex.size())
        return -1;
    const int f = m_fieldIndex.at(position);
    // The resolved index is checked against the current field count, since the dataset's fields
    // may have changed after resolution.
    return f < m_dataSet->fieldCount() ? f : -1;
}

int FixedColumnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int FixedColumnsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_bindings.size());
}

QVariant FixedColumnsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return {};
    const int field = fieldAt(index.column());
    if (field < 0)
        return {};
    // The grid row is mapped to its dataset row before the value is read.
    const QVariant value = m_dataSet->valueAt(dataSetRow(index.row()), field);
    // The check-box position gives no display text, so only the box is drawn.
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return int(isTicked(value) ? Qt::Checked : Qt::Unchecked);
        if (role == Qt::EditRole)
            return value;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->field(field)->textOf(value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return m_dataSet->field(field)->isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                    : QVariant();
    default:
        return {};
    }
}

QVariant FixedColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // A blank title drops only the text; the alignment role is still answered.
    if (role != Qt::DisplayRole || m_blankHeader.value(section))
        return {};
    const int field = fieldAt(section);
    return field < 0 ? QVariant() : QVariant(m_dataSet->field(field)->displayName());
}

Qt::ItemFlags FixedColumnsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The box is offered only where the check position is bound to a field the dataset has.
    if (index.column() == m_checkColumn && fieldAt(index.column()) >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool FixedColumnsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check state of the check-box position is writable.
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != m_checkColumn
        || index.row() >= m_rowCount)
        return false;
    const int field = fieldAt(index.column());
    if (field < 0)
        return false;
    const qsizetype row = dataSetRow(index.row());
    const bool tick = value.toInt() == int(Qt::Checked);
    // Called from the view's event handling: a failure is shown, never thrown into Qt.
    return ErrorDisplay::run(nullptr, [&] {
        // This move emits the dataset's record change, which is why the grid's toggleTicks turns
        // on bulk edit first.
        m_dataSet->setRecNo(row + 1);
        m_dataSet->edit();
        m_dataSet->setCurrentValue(field, QVariant(tick ? 1 : 0));
        m_dataSet->post();
    });
}

void FixedColumnsModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes such as the current cell and the selection are saved as dataset rows and
    // then mapped to their new grid rows, so they stay on the same records after the reorder.
    const QModelIndexList before = persistentIndexList();
    QList<qsizetype> rows;
    rows.reserve(before.size());
    for (const QModelIndex &i : before)
        rows << dataSetRow(i.row());
    m_sortColumn = column;
    m_sortOrder = order;
    buildOrder();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(gridRow(rows.at(i)), before.at(i).column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
