// The read snapshot of a run: BEGIN, then the plant file's read transaction.
#include "data/readsnapshot.h"

#include "common/moduleerror.h"
#include "data/connection.h"

#include <sqlite3.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(sqlite3 *db)
{
    throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

} // namespace

ReadSnapshot::ReadSnapshot(Connection &connection) : m_connection(&connection)
{
    if (connection.engine() != Connection::Engine::Sqlite)
        return;
    connection.ensureOpen();
    m_db = connection.sqliteHandle();
    begin();
}

ReadSnapshot::ReadSnapshot(sqlite3 *db) : m_db(db)
{
    begin();
}

ReadSnapshot::~ReadSnapshot()
{
    try {
        end();
    } catch (const ModuleError &) {
        // The transaction is gone either way; a destructor has nobody to tell.
    }
}

void ReadSnapshot::begin()
{
    // Already inside a transaction (a caller's own): that one holds the snapshot.
    if (!m_db || !sqlite3_get_autocommit(m_db)) {
        m_db = nullptr;
        return;
    }
    exec(m_db, "BEGIN");
    try {
        exec(m_db, "SELECT count(*) FROM main.sqlite_master");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_db = nullptr;
        throw;
    }
}

void ReadSnapshot::end()
{
    sqlite3 *db = std::exchange(m_db, nullptr);
    // A connection closed meanwhile took its transaction with it.
    if (m_connection && (!m_connection->isOpen() || m_connection->sqliteHandle() != db))
        return;
    if (!db || sqlite3_get_autocommit(db))
        return;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        // Never left open: later statements would read this old snapshot.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw ModuleError(message);
    }
    // The pages the run read go back, which would otherwise stay between runs. The next
    // run reads them again from the system's file cache.
    sqlite3_db_release_memory(db);
}
