// ClientDataSet: rows held in memory, a view of them under filter and sort, a cursor.
#include "data/clientdataset.h"

#include "common/moduleerror.h"
#include "data/datasetprovider.h"
#include "data/filterexpression.h"
#include "data/valuecompare.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet()
{
    // The dataset owns its Field objects: open() creates them with new, and they are deleted here
    // and whenever open() replaces the field list.
    qDeleteAll(m_fieldList);
}

void ClientDataSet::checkOpen() const
{
    // Cursor, fetch and edit entry points call this first, so a closed dataset raises a
    // ModuleError instead of indexing empty lists.
    if (m_state == DataSetState::Inactive)
        throw ModuleError(u"Operação impossível num conjunto de dados fechado"_s);
}

void ClientDataSet::setState(DataSetState state)
{
    // stateChanged fires only on a real transition, never for a repeated state.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void ClientDataSet::open()
{
    // Opening an open dataset does nothing; rerunning the query needs close() first.
    if (isOpen())
        return;
    if (!m_provider)
        throw ModuleError(u"O conjunto de dados não tem provedor"_s);
    const QList<FieldDef> defs = m_provider->open(m_commandText);

    // Fields are reused only when count, names (compared case-sensitively) and types all match
    // position by position; reopening the same query keeps the existing Field pointers callers may
    // hold.
    bool same = defs.size() == m_fieldList.size();
    for (qsizetype i = 0; same && i < defs.size(); ++i)
        same = defs[i].name == m_fieldList[i]->name() && defs[i].type == m_fieldList[i]->type();
    if (!same) {
        // New columns: keep what callers set on fields whose name survives.
        QList<Field *> fields;
        for (qsizetype i = 0; i < defs.size(); ++i) {
            auto *f = new Field(this, int(i), defs[i].name, defs[i].type, defs[i].required);
            // findField still searches the old list here, case-insensitively, because m_fieldList
            // is replaced only after the loop.
            if (Field *old = findField(defs[i].name)) {
                // A caption that merely repeats the old field's name is passed on as an empty
                // string instead of being copied.
                f->setDisplayName(old->displayName() == old->name() ? QString() : old->displayName());
                f->setProviderFlags(old->providerFlags());
                f->setRequired(old->required());
            }
            fields.append(f);
        }
        // Pointers to the previous Field objects are no longer valid after this.
        qDeleteAll(m_fieldList);
        m_fieldList = fields;
    }

    m_rows.clear();
    m_view.clear();
    m_pos = -1;
    try {
        // fetch() returns true once the provider has no more rows. A negative packet size asks for
        // every row (-1); any other is raised to at least 1, so 0 becomes 1 and 50 stays 50.
        m_hasMore = !m_provider->fetch(m_packetRecords < 0 ? -1 : qMax(1, m_packetRecords), m_rows);
    } catch (...) {
        // A failed first fetch closes the provider and drops partial rows; the state is still
        // Inactive, so a later open() starts over.
        m_provider->close();
        m_rows.clear();
        throw;
    }
    // From here on the dataset counts as open: a filter or sort error below no longer undoes the
    // open.
    setState(DataSetState::Browse);
    QString error;
    try {
        // An invalid filter or an unknown sort field leaves the rows unfiltered in fetch order;
        // the message is rethrown only after the view and the signals are done.
        applyFilterAndSort();
    } catch (const ModuleError &e) {
        // The rows stay available unfiltered; the caller still learns why.
        m_filtered = false;
        m_filterExpr.reset();
        m_sortFields.clear();
        error = e.message();
    }
    // A local order is only right over every row; a filter may hide a whole packet.
    if (!m_sortFields.isEmpty() && m_hasMore) {
        // Sorting needs every row, so any remaining packets are fetched now.
        m_hasMore = !m_provider->fetch(-1, m_rows);
    }
    // With no row to keep, the old position -1 is clamped to 0, the first visible record.
    rebuildView(-1);
    // A filter may hide whole packets: keep fetching until a visible row appears or the provider
    // runs out.
    while (m_view.isEmpty() && m_hasMore)
        fetchRows(qMax(1, m_packetRecords));
    moveTo(m_view.isEmpty() ? -1 : 0);
    // The first record counts as beginning-of-file even though rebuildView cleared bof for a
    // non-empty view.
    m_bof = true;
    Q_EMIT dataSetChanged();
    Q_EMIT recordChanged();
    // Thrown after the signals so views already show the unfiltered rows when the caller sees the
    // error.
    if (!error.isEmpty())
        throw ModuleError(error);
}

void ClientDataSet::close()
{
    if (!isOpen())
        return;
    if (m_provider)
        m_provider->close();
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_editRow = -1;
    m_pos = -1;
    // A closed dataset reports both eof and bof.
    m_eof = m_bof = true;
    m_hasMore = false;
    setState(DataSetState::Inactive);
    Q_EMIT dataSetChanged();
    Q_EMIT recordChanged();
}

void ClientDataSet::applyFilterAndSort()
{
    // Parsing happens only while filtered; a null expression shows every row. A parse error throws
    // before m_filterExpr is assigned.
    m_filterExpr = m_filtered ? FilterExpression::parse(m_filterText, m_fieldList) : nullptr;
    QList<int> sort;
    // Empty pieces are skipped and names trimmed, so "NAME; CITY;" gives two sort fields. An
    // unknown name throws before m_sortFields is touched.
    const QStringList names = m_indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names)
        sort.append(fieldByName(name.trimmed())->index());
    m_sortFields = sort;
}

Field *ClientDataSet::findField(const QString &name) const
{
    for (Field *f : m_fieldList) {
        // Names match case-insensitively; with duplicates the first field wins.
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

Field *ClientDataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw ModuleError(u"Campo '%1' não encontrado"_s.arg(name));
    return f;
}

bool ClientDataSet::rowVisible(qsizetype row) const
{
    return !m_filterExpr || m_filterExpr->matches(m_rows[row]);
}

// Sort columns are compared in order and the first difference decides; rows equal on every column
// return false, so stable_sort keeps their fetch order.
bool ClientDataSet::lessRow(qsizetype a, qsizetype b) const
{
    for (int f : m_sortFields) {
        const int c = valuecompare::compare(m_rows[a][f], m_rows[b][f]);
        if (c != 0)
            return c < 0;
    }
    return false;
}

void ClientDataSet::rebuildView(qsizetype keepRow)
{
    // Saved because m_view and the position are rebuilt below.
    const qsizetype oldPos = m_pos;
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        if (rowVisible(r))
            m_view.append(r);
    }
    if (!m_sortFields.isEmpty())
        std::stable_sort(m_view.begin(), m_view.end(),
                         [this](qsizetype a, qsizetype b) { return lessRow(a, b); });
    // keepRow is an index into m_rows, so the cursor follows that record to its new place. When it
    // is hidden or -1, the old position is clamped into the new view: position 7 in a view now 5
    // long lands on 4.
    qsizetype pos = keepRow >= 0 ? m_view.indexOf(keepRow) : -1;
    if (pos < 0 && !m_view.isEmpty())
        pos = qBound<qsizetype>(0, oldPos, m_view.size() - 1);
    m_pos = m_view.isEmpty() ? -1 : pos;
    m_eof = m_bof = m_view.isEmpty();
}

void ClientDataSet::moveTo(qsizetype pos)
{
    // moveTo does not check pos; callers pass -1 only for an empty view.
    m_pos = pos;
    m_eof = m_bof = m_view.isEmpty();
}

void ClientDataSet::fetchRows(qsizetype count)
{
    if (!m_hasMore)
        return;
    const qsizetype before = m_rows.size();
    const qsizetype viewBefore = m_view.size();
    m_hasMore = !m_provider->fetch(count, m_rows);
    // Nothing came back: m_hasMore is already updated and no signal is sent.
    if (m_rows.size() == before)
        return;
    // Unsorted, only the new visible rows are appended to the end of the view: a view of 10
    // gaining 3 visible rows emits rowsFetched(10, 12).
    if (m_sortFields.isEmpty()) {
        for (qsizetype r = before; r < m_rows.size(); ++r) {
            if (rowVisible(r))
                m_view.append(r);
        }
        if (m_view.size() > viewBefore)
            Q_EMIT rowsFetched(viewBefore, m_view.size() - 1);
    } else {
        // A sorted dataset holds every row already; keep the order right all the same.
        rebuildView(bookmark());
        Q_EMIT dataSetChanged();
    }
}

void ClientDataSet::fetchPacket()
{
    checkOpen();
    fetchRows(m_packetRecords < 0 ? -1 : qMax(1, m_packetRecords));
}

void ClientDataSet::fetchAll()
{
    checkOpen();
    fetchRows(-1);
}

void ClientDataSet::postIfEditing()
{
    // Moving the cursor first posts a pending edit or insert; a Required field without a value
    // throws there and aborts the move.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void ClientDataSet::first()
{
    checkOpen();
    postIfEditing();
    // An empty view may still gain visible rows from later packets.
    while (m_view.isEmpty() && m_hasMore)
        fetchPacket();
    moveTo(m_view.isEmpty() ? -1 : 0);
    m_bof = true;
    Q_EMIT recordChanged();
}

void ClientDataSet::next()
{
    checkOpen();
    postIfEditing();
    // Packets are fetched until one more visible row exists or the provider is exhausted; at the
    // end only eof is set, with no move and no signal.
    while (m_pos + 1 >= m_view.size() && m_hasMore)
        fetchPacket();
    if (m_pos + 1 < m_view.size()) {
        ++m_pos;
        m_eof = m_bof = false;
        Q_EMIT recordChanged();
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    checkOpen();
    postIfEditing();
    // prior() never fetches, because packets only ever add rows at the end of the view.
    if (m_pos > 0) {
        --m_pos;
        m_eof = m_bof = false;
        Q_EMIT recordChanged();
    } else {
        m_bof = true;
    }
}

void ClientDataSet::last()
{
    checkOpen();
    postIfEditing();
    fetchAll();
    // On an empty view this is position -1; eof is set even when a record is current.
    moveTo(m_view.size() - 1);
    m_eof = true;
    Q_EMIT recordChanged();
}

void ClientDataSet::setRecNo(qsizetype recNo)
{
    checkOpen();
    postIfEditing();
    // recNo is 1-based. A value below 1 or beyond every visible row is silently ignored after
    // fetching.
    while (recNo > m_view.size() && m_hasMore)
        fetchPacket();
    if (recNo < 1 || recNo > m_view.size())
        return;
    moveTo(recNo - 1);
    Q_EMIT recordChanged();
}

qsizetype ClientDataSet::bookmark() const
{
    // A bookmark is an index into m_rows, which only grows while open and is cleared by open() and
    // close(), so it holds until the dataset is reopened.
    return m_pos >= 0 && m_pos < m_view.size() ? m_view[m_pos] : -1;
}

bool ClientDataSet::gotoBookmark(qsizetype bookmark)
{
    checkOpen();
    // Looked up before posting, so a bookmark hidden by the filter returns false without posting a
    // pending edit.
    const qsizetype pos = m_view.indexOf(bookmark);
    if (pos < 0)
        return false;
    postIfEditing();
    moveTo(pos);
    Q_EMIT recordChanged();
    return true;
}

void ClientDataSet::setFilter(const QString &expression)
{
    // The expression is parsed before anything changes, so an invalid one throws and leaves the
    // previous filter in force; closed or unfiltered, only the text is stored and is parsed when
    // filtering starts.
    if (isOpen() && m_filtered) {
        auto expr = FilterExpression::parse(expression, m_fieldList);
        postIfEditing();
        m_filterExpr = std::move(expr);
        m_filterText = expression;
        rebuildView(bookmark());
        Q_EMIT dataSetChanged();
        Q_EMIT recordChanged();
        return;
    }
    m_filterText = expression;
}

void ClientDataSet::setFiltered(bool on)
{
    // While closed only the flag is recorded; open() applies it.
    if (!isOpen()) {
        m_filtered = on;
        return;
    }
    if (on == m_filtered)
        return;
    // Parsed first so a bad filter text throws before the flag changes.
    auto expr = on ? FilterExpression::parse(m_filterText, m_fieldList) : nullptr;
    postIfEditing();
    m_filtered = on;
    m_filterExpr = std::move(expr);
    rebuildView(bookmark());
    Q_EMIT dataSetChanged();
    Q_EMIT recordChanged();
}

void ClientDataSet::setIndexFieldNames(const QString &names)
{
    if (!isOpen()) {
        m_indexFieldNames = names;
        return;
    }
    // Every name is resolved before anything changes, so an unknown one throws and keeps the old
    // order; an empty list returns to fetch order without fetching.
    QList<int> sort;
    const QStringList parts = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : parts)
        sort.append(fieldByName(name.trimmed())->index());
    postIfEditing();
    if (!sort.isEmpty() && m_hasMore)
        m_hasMore = !m_provider->fetch(-1, m_rows);
    m_indexFieldNames = names;
    m_sortFields = sort;
    rebuildView(bookmark());
    Q_EMIT dataSetChanged();
    Q_EMIT recordChanged();
}

bool ClientDataSet::locate(const QString &fieldName, const QVariant &value, bool nearest)
{
    checkOpen();
    const Field *f = fieldByName(fieldName);
    // The key is converted to the field's type so it compares like the stored values.
    const QVariant key = f->convert(value);
    const int index = f->index();
    auto search = [&]() -> qsizetype {
        for (qsizetype i = 0; i < m_view.size(); ++i) {
            const QVariant &v = m_rows[m_view[i]][index];
            const int c = valuecompare::compare(v, key);
            // With nearest, the first row greater than the key in the current order wins, skipping
            // nulls: sorted 3, 5, 8, locating 4 stops on 5.
            if (c == 0 || (nearest && c > 0 && !v.isNull()))
                return i;
        }
        return -1;
    };
    qsizetype pos = search();
    // Fetched rows are searched first; the rest are fetched only when nothing matches.
    if (pos < 0 && m_hasMore) {
        fetchAll();
        pos = search();
    }
    if (pos < 0)
        return false;
    postIfEditing();
    moveTo(pos);
    Q_EMIT recordChanged();
    return true;
}

void ClientDataSet::edit()
{
    checkOpen();
    // edit() in Edit or Insert state does nothing.
    if (m_state != DataSetState::Browse)
        return;
    if (m_pos < 0)
        throw ModuleError(u"Operação impossível num conjunto de dados vazio"_s);
    // m_editRow is the m_rows index; the buffer is a copy, so the stored row is untouched until
    // post().
    m_editRow = m_view[m_pos];
    m_buffer = m_rows[m_editRow];
    setState(DataSetState::Edit);
}

void ClientDataSet::append()
{
    checkOpen();
    postIfEditing();
    m_buffer.clear();
    // Each field starts as a null of its own type.
    for (const Field *f : m_fieldList)
        m_buffer.append(QVariant(f->type()));
    // -1 marks an insert: the new record is in neither m_rows nor the view until post().
    m_editRow = -1;
    setState(DataSetState::Insert);
    Q_EMIT recordChanged();
}

void ClientDataSet::post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Required fields are checked before anything changes; a throw leaves the state and the buffer
    // as they were.
    for (const Field *f : m_fieldList) {
        if (f->required() && m_buffer[f->index()].isNull())
            throw ModuleError(u"O campo '%1' precisa de um valor"_s.arg(f->displayName()));
    }
    if (m_state == DataSetState::Insert) {
        m_rows.append(m_buffer);
        m_buffer.clear();
        setState(DataSetState::Browse);
        // If the filter hides the new row, the cursor falls to the clamped old position.
        rebuildView(m_rows.size() - 1);
        Q_EMIT dataSetChanged();
        Q_EMIT recordChanged();
        return;
    }
    // Only a change to a sorted or filtered column can move the record.
    bool reorder = false;
    // Only sort columns and the filter's column can move the record: if none of them differ from
    // the stored row, view positions stay valid and only rowChanged is sent.
    for (qsizetype i = 0; i < m_buffer.size() && !reorder; ++i) {
        const bool relevant = m_sortFields.contains(int(i))
                              || (m_filterExpr && m_filterExpr->fieldIndex() == i);
        reorder = relevant && valuecompare::compare(m_buffer[i], m_rows[m_editRow][i]) != 0;
    }
    m_rows[m_editRow] = m_buffer;
    const qsizetype row = m_editRow;
    m_buffer.clear();
    m_editRow = -1;
    setState(DataSetState::Browse);
    if (reorder) {
        rebuildView(row);
        Q_EMIT dataSetChanged();
        Q_EMIT recordChanged();
    } else {
        Q_EMIT rowChanged(m_pos);
    }
}

void ClientDataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // An insert never touched m_rows; an edit's stored row is unchanged, so rowChanged lets views
    // redraw the original values.
    const bool inserting = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_editRow = -1;
    setState(DataSetState::Browse);
    if (inserting)
        Q_EMIT recordChanged();
    else
        Q_EMIT rowChanged(m_pos);
}

QVariant ClientDataSet::currentValue(int field) const
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_buffer.at(field);
    // Without a current record each field reads as a null of its type.
    if (m_pos < 0 || m_pos >= m_view.size())
        return QVariant(m_fieldList.at(field)->type());
    return m_rows[m_view[m_pos]].at(field);
}

void ClientDataSet::setCurrentValue(int field, const QVariant &value)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw ModuleError(u"O conjunto de dados não está em edição nem em inclusão"_s);
    // Values are converted to the field's type before they reach the buffer.
    m_buffer[field] = m_fieldList.at(field)->convert(value);
    // An insert's record is not in the view, so no view row is announced for it.
    if (m_state == DataSetState::Edit)
        Q_EMIT rowChanged(m_pos);
}

QVariant ClientDataSet::valueAt(qsizetype viewRow, int field) const
{
    // Only the record being edited shows buffer values; other rows and an insert buffer come from
    // m_rows.
    if (m_state == DataSetState::Edit && viewRow == m_pos)
        return m_buffer.at(field);
    return m_rows[m_view.at(viewRow)].at(field);
}
