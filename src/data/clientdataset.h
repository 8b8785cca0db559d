// In-memory dataset fed by a DataSetProvider: all rows or packets on demand, fields with
// provider flags, a browse cursor with bookmarks, in-memory filter and sort, locate,
// and edit/post of rows that stay in memory.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

#include "data/field.h"

class DataSetProvider;
class FilterExpression;

enum class DataSetState { Inactive, Browse, Edit, Insert };

class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    DataSetProvider *provider() const { return m_provider; }
    void setProvider(DataSetProvider *provider) { m_provider = provider; }
    // Statement text the provider runs instead of its query's own, when not empty.
    QString commandText() const { return m_commandText; }
    void setCommandText(const QString &text) { m_commandText = text; }
    // Rows fetched per packet; -1 (default) fetches everything on open.
    int packetRecords() const { return m_packetRecords; }
    void setPacketRecords(int count) { m_packetRecords = count; }

    // Runs the provider's query and fetches the first packet (or all rows); the cursor
    // is on the first record. Fields keep the flags and captions set before when the
    // columns are the same.
    void open();
    void close();
    bool isOpen() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    // Whether more rows wait on the server; fetchPacket() appends the next packet.
    bool hasMoreRows() const { return m_hasMore; }
    void fetchPacket();
    void fetchAll();

    const QList<Field *> &fields() const { return m_fieldList; }
    Field *fieldByName(const QString &name) const;  // ModuleError "Campo 'X' não encontrado"
    Field *findField(const QString &name) const;    // null when absent
    Field *field(int index) const { return m_fieldList.at(index); }
    int fieldCount() const { return int(m_fieldList.size()); }

    // Records visible under the current filter (fetched ones).
    qsizetype recordCount() const { return m_view.size(); }
    void first();
    void next();       // past the last fetched record fetches the next packet first
    void prior();
    void last();       // fetches all remaining rows
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // 1-based position of the current record, 0 when there is none.
    qsizetype recNo() const { return m_pos < 0 ? 0 : m_pos + 1; }
    void setRecNo(qsizetype recNo);
    bool isEmpty() const { return m_view.isEmpty(); }

    // Stable identity of the current record (-1 without one).
    qsizetype bookmark() const;
    // Moves to the bookmarked record; false when it is no longer visible.
    bool gotoBookmark(qsizetype bookmark);

    // Filter forms: NAME = value, NAME <op> 'text' (op one of = <> < <= > >=),
    // NAME LIKE 'pattern' (% and _). A name may be written [in brackets] or "quoted".
    // An invalid expression is a ModuleError and leaves the previous filtering in force.
    QString filter() const { return m_filterText; }
    void setFilter(const QString &expression);
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);

    // Sort by fields separated by ";" (ascending, nulls first); empty keeps fetch order.
    // A sort needs every row, so it fetches all remaining packets.
    QString indexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &names);

    // Moves to the first record whose field equals `value`, or with `nearest` to the
    // first one not below it in the current order. Returns false (cursor unchanged) when
    // there is none.
    bool locate(const QString &fieldName, const QVariant &value, bool nearest = false);

    void edit();
    // Appends a record of nulls in insert state; post() keeps it.
    void append();
    // Checks Required fields, then stores the edit buffer in the record.
    void post();
    void cancel();

    // Value of `field` in the current record (the buffer while editing).
    QVariant currentValue(int field) const;
    void setCurrentValue(int field, const QVariant &value);  // edit/insert state only
    // Value of `field` in the record at `viewRow` of the current order.
    QVariant valueAt(qsizetype viewRow, int field) const;

Q_SIGNALS:
    // Rows, order, filter or fields changed: views should reload.
    void dataSetChanged();
    // The cursor moved to another record.
    void recordChanged();
    // A packet appended records `first`..`last` at the end of the current order.
    void rowsFetched(qsizetype first, qsizetype last);
    // A value of the record at `viewRow` changed (edit buffer or post).
    void rowChanged(qsizetype viewRow);
    void stateChanged();

private:
    void checkOpen() const;
    void setState(DataSetState state);
    void rebuildView(qsizetype keepRow);
    bool rowVisible(qsizetype row) const;
    bool lessRow(qsizetype a, qsizetype b) const;
    void moveTo(qsizetype pos);
    void fetchRows(qsizetype count);
    void applyFilterAndSort();
    void postIfEditing();

    DataSetProvider *m_provider = nullptr;
    QString m_commandText;
    int m_packetRecords = -1;
    DataSetState m_state = DataSetState::Inactive;
    bool m_hasMore = false;

    QList<Field *> m_fieldList;
    QList<QList<QVariant>> m_rows;  // every fetched row, in fetch order
    QList<qsizetype> m_view;        // visible rows in current order
    qsizetype m_pos = -1;           // index into m_view
    bool m_eof = true;
    bool m_bof = true;
    QList<QVariant> m_buffer;       // edit/insert buffer
    qsizetype m_editRow = -1;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<FilterExpression> m_filterExpr;
    QString m_indexFieldNames;
    QList<int> m_sortFields;
};
