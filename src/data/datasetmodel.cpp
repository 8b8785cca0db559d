// DataSetModel: the dataset's current order and filter as table rows.
#include "data/datasetmodel.h"

#include <QLoggingCategory>

// Category for the warnings fetchMore logs, so they can be switched on or off by this name.
Q_LOGGING_CATEGORY(lcDataSetModel, "preembarque.data.model")

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(ClientDataSet *dataSet)
{
    // The reset brackets the disconnect and the swap, so an attached view never sees the old row
    // count paired with the new dataset.
    beginResetModel();
    // Only the connections this model made are cut; other listeners on the dataset keep theirs.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        // After the dataset is gone, the cached count drops to 0, so rowCount stops reporting rows
        // that can no longer be read.
        m_links << connect(dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rowCount = 0;
            endResetModel();
        });
        // A new order or filter can move any row, so the whole model resets and the count is read
        // again.
        m_links << connect(dataSet, &ClientDataSet::dataSetChanged, this, [this] {
            beginResetModel();
            m_rowCount = m_dataSet->recordCount();
            endResetModel();
        });
        // The new rows are appended at first..last; the count is updated between begin and end so
        // the view sees it grow by last - first + 1.
        m_links << connect(dataSet, &ClientDataSet::rowsFetched, this,
                           [this](qsizetype first, qsizetype last) {
                               // The rows are already in the dataset; announce them now.
                               beginInsertRows({}, int(first), int(last));
                               m_rowCount = m_dataSet->recordCount();
                               endInsertRows();
                           });
        // A row outside the announced count is not yet known to the view, so no change is
        // signalled for it.
        m_links << connect(dataSet, &ClientDataSet::rowChanged, this, [this](qsizetype row) {
            if (row >= 0 && row < m_rowCount)
                Q_EMIT dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
        });
    }
    m_rowCount = dataSet ? dataSet->recordCount() : 0;
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rowCount);
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Rows past the cached count answer nothing, even when the dataset already holds them.
    if (!m_dataSet || !index.isValid() || index.row() >= m_rowCount)
        return {};
    const Field *field = m_dataSet->field(index.column());
    const QVariant value = m_dataSet->valueAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return field->textOf(value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        // Numeric fields are right-aligned; other fields use the view's default alignment.
        return field->isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataSet)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_dataSet->fieldCount() ? m_dataSet->field(section)->displayName() : QVariant();
    // The vertical header numbers rows from 1: section 0 shows 1.
    return section + 1;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    // The view asks for more only while the dataset is open and reports rows still unread.
    return !parent.isValid() && m_dataSet && m_dataSet->isOpen() && m_dataSet->hasMoreRows();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Called from the view's event handling: an error here must not escape into Qt.
    try {
        // The row count is never changed here; it grows only in the rowsFetched handler above.
        m_dataSet->fetchPacket();
    } catch (const std::exception &e) {
        qCWarning(lcDataSetModel, "não foi possível buscar mais linhas: %s", e.what());
    }
}
