// RAII wrapper around sqlite3_stmt used by the plant database code.
#include "plantdb/sqlitestatement.h"

#include "common/moduleerror.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace plantdb {

namespace {

// SQLite says "database or disk is full" and keeps the system's reason to itself; the
// user learns which one it was.
QString withSystemReason(sqlite3 *db, const QString &message)
{
    // Only a full database gets a reason added; every other error text passes through unchanged.
    if (sqlite3_errcode(db) != SQLITE_FULL)
        return message;
    // The added reason is always the system's wording for ENOSPC, converted from the local
    // encoding, put in parentheses after SQLite's text.
    return message + u" ("_s + QString::fromLocal8Bit(std::strerror(ENOSPC)) + u")"_s;
}

} // namespace

QString sqliteMessage(sqlite3 *db)
{
    return withSystemReason(db, QString::fromUtf8(sqlite3_errmsg(db)));
}

void execSql(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is built before sqlite3_free releases err; when sqlite3_exec gave no text,
        // the connection's own error message stands in.
        const QString message = err ? withSystemReason(db, QString::fromUtf8(err)) : sqliteMessage(db);
        sqlite3_free(err);
        throw ModuleError(message);
    }
}

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    // A throwing constructor never runs the destructor, so the statement is finalized here, and
    // the message is taken before that cleanup.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        const QString message = sqliteMessage(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw ModuleError(message);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int pos, qint64 value)
{
    sqlite3_bind_int64(m_stmt, pos, value);
}

void SqliteStatement::bind(int pos, double value)
{
    sqlite3_bind_double(m_stmt, pos, value);
}

void SqliteStatement::bind(int pos, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the UTF-8 buffer dies
    // when this method returns.
    sqlite3_bind_text(m_stmt, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int pos, const QByteArray &blob)
{
    sqlite3_bind_blob(m_stmt, pos, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindNull(int pos)
{
    sqlite3_bind_null(m_stmt, pos);
}

void SqliteStatement::bind(int pos, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        bindNull(pos);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        bind(pos, value.toLongLong());
        break;
    case QMetaType::Double:
        bind(pos, value.toDouble());
        break;
    // Every other type, bool and unsigned 64-bit integers among them, is bound as its toString()
    // text.
    default:
        bind(pos, value.toString());
    }
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error text is read first, then the statement is reset so it can be stepped again after
    // the exception.
    const QString message = sqliteMessage(m_db);
    sqlite3_reset(m_stmt);
    throw ModuleError(message);
}

void SqliteStatement::run()
{
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Clearing turns every parameter back to NULL, so a reused statement never runs with an
    // earlier call's values.
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

double SqliteStatement::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

QString SqliteStatement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    // The pointer is fetched before the byte count, and the count rather than a terminator sets
    // the length; a NULL column gives a null QString.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QByteArray SqliteStatement::blob(int col) const
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, col));
    // A NULL column and a zero-length blob both come back as an empty QByteArray.
    return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, col)) : QByteArray();
}

} // namespace plantdb
