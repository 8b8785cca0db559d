// Table model with a fixed number of grid positions over a ClientDataSet: each position
// shows the field bound to it by name (a name the result lacks shows empty cells), one
// position may be a check box over "1"/"0" values that toggles the record in memory, and
// a sort by a position orders the grid's rows without touching the dataset's own order.
//
// Grid rows keep their place when a value changes; they are ordered again by the next
// sort or the next reload of the dataset.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>

class ClientDataSet;

class FixedColumnsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit FixedColumnsModel(int positions, QObject *parent = nullptr);

    ClientDataSet *dataSet() const;
    void setDataSet(ClientDataSet *dataSet);

    // Binds `position` to the field named `fieldName` (any letter case; empty unbinds).
    // Throws ModuleError when the grid has no such position.
    void bindColumn(int position, const QString &fieldName);
    QString boundField(int position) const;
    void clearBindings();

    // The position drawn as a check box, checked for the value 1; -1 for none.
    void setCheckColumn(int position);
    int checkColumn() const { return m_checkColumn; }
    // A position whose title stays blank whatever field it shows.
    void setBlankHeader(int position, bool blank);

    // Dataset row (0-based, in the dataset's current order) shown at grid row `gridRow`.
    qsizetype dataSetRow(int gridRow) const;
    // Grid row that shows dataset row `dataSetRow`; -1 when there is none.
    int gridRow(qsizetype dataSetRow) const;

    // Whether `value` counts as ticked: the number 1 or the text "1".
    static bool isTicked(const QVariant &value);

    // While on, value changes of single rows are gathered into one update at the end.
    void setBulkEdit(bool on);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the field's text; EditRole: the value; CheckStateRole on the check box.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Titles are the bound fields' display names, centred.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Ticking or unticking the check box edits and posts the row's value (1 or 0).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Orders the grid rows by the values at `column`; a negative column restores the
    // dataset's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void reload();
    void resolveFields();
    void buildOrder();
    int fieldAt(int position) const;

    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
    QStringList m_bindings;
    QList<int> m_fieldIndex;  // per position; -1 when unbound or absent
    QList<bool> m_blankHeader;
    int m_checkColumn = -1;
    int m_rowCount = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Grid row -> dataset row and back; both empty while the orders are the same.
    QList<qsizetype> m_toDataSet;
    QList<int> m_toGrid;
    bool m_bulk = false;
};
