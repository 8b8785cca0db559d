// Query: statement text entries, case-insensitive parameters, on-demand connect.
#include "data/query.h"

#include "common/moduleerror.h"
#include "data/connection.h"
#include "data/querybackend.h"
#include "data/sqltext.h"

using namespace Qt::StringLiterals;

// State of one open cursor. It exists only while the query is active, so isActive() is just a test
// for its presence.
struct Query::Private
{
    std::unique_ptr<QueryBackend> backend;
    QList<QueryColumn> columns;
    QList<QVariant> row;
    bool eof = true;
    // -1 when no row has been read; 0 on the first row.
    qint64 rowIndex = -1;
};

Query::Query(Connection *connection)
{
    setConnection(connection);
}

Query::~Query()
{
    // Closes the cursor before leaving the connection, so no backend outlives the registration.
    close();
    if (m_connection)
        m_connection->detach(this);
}

void Query::setConnection(Connection *connection)
{
    // Setting the same connection again neither closes the query nor touches the registration.
    if (connection == m_connection)
        return;
    close();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (m_connection)
        m_connection->attach(this);
}

void Query::setSql(const QString &text)
{
    m_sql = QStringList{text};
}

QStringList Query::paramNames() const
{
    return SqlText::parse(text()).names;
}

void Query::setParam(const QString &name, const QVariant &value, ParamType type)
{
    // The key drops a leading ':' and is lower-cased, so ":ID" and "id" are one parameter. It must
    // occur in the current text, so the text has to be set first. Values survive later text
    // changes and are bound only if the new text uses them.
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    key = key.toLower();
    if (!paramNames().contains(key))
        throw ModuleError(u"Parâmetro '%1' não encontrado"_s.arg(name));
    m_values.insert(key, Bound{value, type});
}

// Builds only the parameters the text uses; extra stored values are ignored. A missing one throws
// before any connection is made.
static BoundParams collect(const QStringList &names, const auto &values)
{
    BoundParams out;
    for (const QString &name : names) {
        const auto it = values.constFind(name);
        if (it == values.cend())
            throw ModuleError(u"Nenhum valor para o parâmetro '%1'"_s.arg(name));
        out.insert(name, BoundParam{it->value, it->type});
    }
    return out;
}

static QueryBackend *backendFor(Connection &c)
{
    // Every engine other than Sqlite is served by the Oracle backend.
    return c.engine() == Connection::Engine::Sqlite ? createSqliteBackend(c)
                                                    : createOracleBackend(c);
}

namespace {
struct PreparedRun
{
    SqlText::Parsed parsed;
    BoundParams params;
};

// What every run needs first: the text with each parameter bound once by name, and an open
// connection (opened on demand, so its after-connect hook runs before the statement).
PreparedRun prepareRun(Connection *connection, const QString &text, const auto &values)
{
    // Parameters are checked before ensureOpen(), so a missing value fails without connecting.
    if (!connection)
        throw ModuleError(u"A consulta não tem conexão"_s);
    PreparedRun run{SqlText::parse(text), {}};
    run.params = collect(run.parsed.names, values);
    connection->ensureOpen();
    return run;
}
} // namespace

qint64 Query::execSql()
{
    close();
    const PreparedRun run = prepareRun(m_connection, text(), m_values);
    // The backend lives only for this run and is destroyed on return or on a throw.
    std::unique_ptr<QueryBackend> backend(backendFor(*m_connection));
    return backend->exec(run.parsed.text, run.params);
}

void Query::open()
{
    close();
    const PreparedRun run = prepareRun(m_connection, text(), m_values);
    // The new state is built aside and installed only after open and the first step succeed. Since
    // close() ran first, an exception leaves the query inactive.
    auto d = std::make_unique<Private>();
    d->backend.reset(backendFor(*m_connection));
    d->columns = d->backend->open(run.parsed.text, run.params);
    d->eof = !d->backend->step(d->columns, d->row);
    d->rowIndex = d->eof ? -1 : 0;
    m_d = std::move(d);
}

void Query::close()
{
    m_d.reset();
}

bool Query::isActive() const
{
    return m_d != nullptr;
}

static void requireActive(const void *d)
{
    if (!d)
        throw ModuleError(u"A consulta não está aberta"_s);
}

void Query::first()
{
    requireActive(m_d.get());
    // On row 0, or on an empty result (-1), nothing happens. Past row 0, including at the end
    // after rows, the statement runs again with the current parameters.
    if (m_d->rowIndex > 0)
        open();
}

void Query::next()
{
    requireActive(m_d.get());
    if (m_d->eof)
        return;
    // If a step fails, the query is closed rather than left half-read, and the error is passed on.
    try {
        if (m_d->backend->step(m_d->columns, m_d->row)) {
            ++m_d->rowIndex;
            return;
        }
    } catch (...) {
        close();
        throw;
    }
    m_d->eof = true;
    // The row is emptied at the end; value() then gives typed nulls from the columns.
    m_d->row.fill(QVariant());
}

void Query::takeRow(QList<QVariant> &values)
{
    requireActive(m_d.get());
    if (m_d->eof)
        return;
    values = std::move(m_d->row);
    // Leaves an empty list rather than a moved-from one for the next step to fill.
    m_d->row = QList<QVariant>();
    next();
}

Query::Rows Query::readAll()
{
    Rows out;
    // Reads from the current row onward; it does not restart the statement.
    for (int i = 0; i < fieldCount(); ++i)
        out.fields << fieldName(i);
    while (!eof()) {
        QVariantList row;
        takeRow(row);
        out.rows.append(std::move(row));
    }
    return out;
}

bool Query::eof() const
{
    // A closed query also reports eof.
    return !m_d || m_d->eof;
}

int Query::fieldCount() const
{
    return m_d ? int(m_d->columns.size()) : 0;
}

QString Query::fieldName(int index) const
{
    requireActive(m_d.get());
    return m_d->columns.at(index).name;
}

int Query::fieldIndex(const QString &name) const
{
    if (!m_d)
        return -1;
    for (int i = 0; i < m_d->columns.size(); ++i) {
        if (m_d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QMetaType Query::fieldType(int index) const
{
    requireActive(m_d.get());
    return m_d->columns.at(index).metaType;
}

bool Query::fieldRequired(int index) const
{
    requireActive(m_d.get());
    return m_d->columns.at(index).required;
}

QVariant Query::value(int index) const
{
    requireActive(m_d.get());
    // At the end, a typed null of the column's type is returned instead of a stale value.
    if (m_d->eof)
        return QVariant(m_d->columns.at(index).metaType);
    return m_d->row.at(index);
}

QVariant Query::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw ModuleError(u"Campo '%1' não encontrado"_s.arg(name));
    return value(i);
}

void Query::connectionClosing()
{
    // The connection keeps this query registered; only the cursor goes.
    close();
}

void Query::connectionGone()
{
    close();
    // Forgetting the pointer keeps the destructor and setConnection() from detaching from a
    // connection that is gone.
    m_connection = nullptr;
}
