// Statements on the embedded engine straight through the sqlite3 API: the declared
// column types feed the map rules, and errors keep the engine's own text.
#include "data/querybackend.h"

#include "common/moduleerror.h"
#include "data/connection.h"
#include "data/databasemessage.h"
#include "data/decimal.h"
#include "data/localtimecache.h"

#include <QDateTime>
#include <sqlite3.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The contract routines raise Oracle's errors, which read as Oracle's do through the
// other engine.
[[noreturn]] void engineError(sqlite3 *db)
{
    // sqlite3_errmsg reflects the latest failed call on the handle, so this must run before
    // anything else touches db.
    throw ModuleError(readableDatabaseMessage(QString::fromUtf8(sqlite3_errmsg(db))));
}

// Move-only owner of a prepared statement. Move assignment swaps, so the replaced statement is
// finalized when the source dies, and finalizing a null one does nothing.
struct Stmt
{
    sqlite3_stmt *p = nullptr;
    Stmt() = default;
    Stmt(Stmt &&o) noexcept : p(o.p) { o.p = nullptr; }
    Stmt &operator=(Stmt &&o) noexcept { std::swap(p, o.p); return *this; }
    ~Stmt() { sqlite3_finalize(p); }
};

// Every statement of `sql`, prepared in order (empty ones such as a trailing comment
// are skipped).
std::vector<Stmt> prepareAll(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    std::vector<Stmt> out;
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    while (tail < end) {
        Stmt s;
        const char *next = nullptr;
        // Prepares only the first statement of the remaining bytes, and next marks where the
        // following one starts. On failure, the statements already in out are finalized by their
        // destructors.
        if (sqlite3_prepare_v2(db, tail, int(end - tail), &s.p, &next) != SQLITE_OK)
            engineError(db);
        // A run of only whitespace or a comment prepares to null, so "SELECT 1; -- end" yields one
        // statement.
        if (s.p)
            out.push_back(std::move(s));
        // Nothing was consumed, so looping again would never advance.
        if (next == tail)
            break;
        tail = next;
    }
    if (out.empty())
        throw ModuleError(u"O texto do comando está vazio"_s);
    return out;
}

// Binds by the declared ParamType, not by the variant's own type. A null variant binds NULL
// whatever the type, and a value that does not convert throws naming the parameter.
void bindValue(sqlite3 *db, sqlite3_stmt *s, int i, const QString &name, const BoundParam &p)
{
    int rc = SQLITE_OK;
    const QVariant &v = p.value;
    if (v.isNull()) {
        rc = sqlite3_bind_null(s, i);
    } else {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 dies when the
        // lambda returns.
        auto text = [&](const QString &t) {
            const QByteArray utf8 = t.toUtf8();
            return sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        bool ok = true;
        switch (p.type) {
        case ParamType::Float: {
            // A Decimal converts directly; any other variant must read as a number, or ok turns
            // false.
            const double d = v.metaType() == QMetaType::fromType<Decimal>()
                                 ? v.value<Decimal>().toDouble() : v.toDouble(&ok);
            if (ok)
                rc = sqlite3_bind_double(s, i, d);
            break;
        }
        case ParamType::Integer: {
            const qint64 n = v.metaType() == QMetaType::fromType<Decimal>()
                                 ? v.value<Decimal>().toInt64(&ok) : v.toLongLong(&ok);
            if (ok)
                rc = sqlite3_bind_int64(s, i, n);
            break;
        }
        case ParamType::Date:
        case ParamType::Timestamp: {
            // The stored form of dates, so equality behaves like Oracle's DATE.
            QDateTime dt;
            if (v.metaType() == QMetaType::fromType<QDate>())
                dt = QDateTime(v.toDate(), QTime(0, 0));
            else if (v.metaType() == QMetaType::fromType<QDateTime>())
                dt = v.toDateTime();
            else
                dt = TypeMap::parseTimestamp(v.toString());
            // A Date parameter drops its time, so 14:30 on a day binds as that day at midnight.
            if (p.type == ParamType::Date && dt.isValid())
                dt.setTime(QTime(0, 0));
            ok = dt.isValid();
            if (ok)
                rc = text(TypeMap::timestampText(dt));
            break;
        }
        case ParamType::Text:
            rc = text(v.metaType() == QMetaType::fromType<Decimal>()
                          ? v.value<Decimal>().toString() : v.toString());
            break;
        }
        if (!ok)
            throw ModuleError(u"Parâmetro '%1': '%2' não é um valor válido para o seu tipo"_s.arg(
                name, v.toString()));
    }
    if (rc != SQLITE_OK)
        engineError(db);
}

// Only ':name' markers are accepted; '?', '@name' and '$name' throw. SQLite gives every use of one
// name in a statement the same index, so each name binds once per statement.
void bindAll(sqlite3 *db, sqlite3_stmt *s, const BoundParams &params)
{
    const int count = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= count; ++i) {
        const char *raw = sqlite3_bind_parameter_name(s, i);
        const QString marker = raw ? QString::fromUtf8(raw) : u"?"_s;
        if (!marker.startsWith(QLatin1Char(':')))
            throw ModuleError(u"Marcador de parâmetro não suportado: '%1'"_s.arg(marker));
        const QString name = marker.mid(1);
        // The lookup is exact: the key must match the marker's name, case included.
        const auto it = params.constFind(name);
        if (it == params.cend())
            throw ModuleError(u"Nenhum valor para o parâmetro '%1'"_s.arg(name));
        bindValue(db, s, i, name, *it);
    }
}

class SqliteBackend final : public QueryBackend
{
public:
    explicit SqliteBackend(sqlite3 *db) : m_db(db) {}

    // Runs each statement to completion, discards any rows, and returns the rows changed. Several
    // statements share one savepoint, so a failure in the third also undoes the first two.
    qint64 exec(const QString &sql, const BoundParams &params) override
    {
        std::vector<Stmt> stmts = prepareAll(m_db, sql);
        const bool block = stmts.size() > 1;
        if (block)
            run("SAVEPOINT pe_block");
        qint64 changed = 0;
        try {
            for (Stmt &s : stmts) {
                bindAll(m_db, s.p, params);
                int rc;
                while ((rc = sqlite3_step(s.p)) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE)
                    engineError(m_db);
                // sqlite3_changes64 keeps reporting the last INSERT, UPDATE or DELETE, so "UPDATE
                // (3 rows); SELECT" would otherwise count 6.
                if (!sqlite3_stmt_readonly(s.p))
                    changed += sqlite3_changes64(m_db);
            }
        } catch (...) {
            if (block) {
                // The statements are finalized before the savepoint is undone. The rollback's own
                // result is ignored and the original error is rethrown.
                stmts.clear();
                sqlite3_exec(m_db, "ROLLBACK TO pe_block; RELEASE pe_block", nullptr, nullptr, nullptr);
            }
            throw;
        }
        if (block)
            run("RELEASE pe_block");
        return changed;
    }

    // Only one row-returning statement may be open. The previous one is swapped into stmts and
    // finalized on return. An expression column has no declared type, so it is Untyped with an
    // invalid metaType until read() sees a value.
    QList<QueryColumn> open(const QString &sql, const BoundParams &params) override
    {
        std::vector<Stmt> stmts = prepareAll(m_db, sql);
        if (stmts.size() != 1)
            throw ModuleError(u"Uma consulta que devolve linhas precisa ser um só comando"_s);
        m_stmt = std::move(stmts.front());
        m_localTimes = LocalTimeCache();
        bindAll(m_db, m_stmt.p, params);
        const int n = sqlite3_column_count(m_stmt.p);
        QList<QueryColumn> columns;
        columns.reserve(n);
        for (int i = 0; i < n; ++i) {
            QueryColumn c;
            c.name = QString::fromUtf8(sqlite3_column_name(m_stmt.p, i));
            c.type = TypeMap::forDeclared(QString::fromUtf8(sqlite3_column_decltype(m_stmt.p, i)));
            c.metaType = c.type.metaType();
            c.required = notNull(i);
            columns.append(c);
        }
        return columns;
    }

    // Returns false once the statement is done or when none is open. columns is mutable because
    // read() may fill in an Untyped column's metaType.
    bool step(QList<QueryColumn> &columns, QList<QVariant> &row) override
    {
        if (!m_stmt.p)
            return false;
        const int rc = sqlite3_step(m_stmt.p);
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            engineError(m_db);
        row.resize(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row[i] = read(columns[i], i);
        return true;
    }

    void close() override { m_stmt = Stmt(); }

private:
    void run(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            engineError(m_db);
    }

    // An expression has no origin column, and a failed metadata lookup also counts as nullable.
    bool notNull(int i) const
    {
        const char *db = sqlite3_column_database_name(m_stmt.p, i);
        const char *table = sqlite3_column_table_name(m_stmt.p, i);
        const char *column = sqlite3_column_origin_name(m_stmt.p, i);
        if (!db || !table || !column)
            return false;
        int notNull = 0;
        if (sqlite3_table_column_metadata(m_db, db, table, column, nullptr, nullptr, &notNull,
                                          nullptr, nullptr) != SQLITE_OK)
            return false;
        return notNull != 0;
    }

    // Chooses by this value's storage class, since SQLite lets any column hold any class; the
    // column type then picks the conversion. A NULL gives a null QVariant of the column's
    // metaType.
    QVariant read(QueryColumn &c, int i)
    {
        sqlite3_stmt *s = m_stmt.p;
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL:
            return QVariant(c.metaType);
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(s, i);
            if (c.type.kind == ColumnType::Untyped)
                return untyped(c, QVariant::fromValue(v));
            return TypeMap::fromInteger(v, c.type, c.name);
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(s, i);
            if (c.type.kind == ColumnType::Untyped)
                return untyped(c, QVariant::fromValue(v));
            if (c.type.kind == ColumnType::Double && std::isfinite(v))
                return QVariant::fromValue(v);
            // A fast path for Exact columns that avoids fetching the double's text.
            QVariant exact;
            if (TypeMap::exactFromDouble(v, c.type, exact))
                return exact;
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
            return TypeMap::fromDouble(v, QString::fromUtf8(t), c.type, c.name);
        }
        case SQLITE_TEXT: {
            const char *raw = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
            // The byte count is read after the text call, the order SQLite needs for the count to
            // match that pointer.
            const int bytes = sqlite3_column_bytes(s, i);
            if (c.type.kind == ColumnType::Timestamp)
                return TypeMap::fromTimestampText(QUtf8StringView(raw, bytes), c.name, m_localTimes);
            const QString t = QString::fromUtf8(raw, bytes);
            if (c.type.kind == ColumnType::Untyped)
                return untyped(c, QVariant::fromValue(t));
            if (c.type.kind == ColumnType::Text)
                return QVariant::fromValue(t);
            return TypeMap::fromText(t, c.type, c.name);
        }
        default: {
            const QByteArray b(static_cast<const char *>(sqlite3_column_blob(s, i)),
                               sqlite3_column_bytes(s, i));
            if (c.type.kind == ColumnType::Untyped)
                return untyped(c, QVariant::fromValue(b));
            return TypeMap::fromBlob(b, c.type, c.name);
        }
        }
    }

    // An expression column takes the storage class of its values.
    static QVariant untyped(QueryColumn &c, QVariant v)
    {
        // The first non-null value fixes the metaType. An expression yielding 1 and then 2.5 gets
        // qint64, yet its second row still arrives as a double.
        if (!c.metaType.isValid())
            c.metaType = v.metaType();
        return v;
    }

    sqlite3 *m_db;
    Stmt m_stmt;
    LocalTimeCache m_localTimes;  // per statement, so a changed zone counts from the next one
};

} // namespace

// The caller owns the returned backend, which borrows the connection's current handle without
// opening the connection.
QueryBackend *createSqliteBackend(Connection &connection)
{
    return new SqliteBackend(connection.sqliteHandle());
}
