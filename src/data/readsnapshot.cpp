// The read snapshot of a run: BEGIN, then every schema's read transaction started while a
// second handle holds the WAL write lock, so no commit can fall between two of them.
#include "data/readsnapshot.h"

#include "common/moduleerror.h"
#include "data/connection.h"

#include <QByteArray>
#include <QList>
#include <sqlite3.h>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// As long as the session's own statements wait for a lock (the driver's default).
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void fail(sqlite3 *db)
{
    throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

// The schemas backed by a file (the in-memory ones need no snapshot).
QList<QByteArray> fileSchemas(sqlite3 *db)
{
    QList<QByteArray> names;
    sqlite3_stmt *list = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &list, nullptr) != SQLITE_OK)
        fail(db);
    while (sqlite3_step(list) == SQLITE_ROW) {
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(list, 1));
        const auto *file = reinterpret_cast<const char *>(sqlite3_column_text(list, 2));
        if (name && file && *file)
            names.append(QByteArray(name));
    }
    sqlite3_finalize(list);
    return names;
}

bool inWalMode(sqlite3 *db)
{
    sqlite3_stmt *mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &mode, nullptr) == SQLITE_OK
        && sqlite3_step(mode) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    return wal;
}

// A second handle on the plant file holding the WAL write lock: while it lives no other
// process can commit. Closed by its destructor, which lets writers go on.
class WriterGate
{
public:
    explicit WriterGate(sqlite3 *session)
    {
        const char *file = sqlite3_db_filename(session, "main");
        if (sqlite3_open_v2(file, &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            throw ModuleError(message);
        }
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            throw ModuleError(message);
        }
    }
    ~WriterGate()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    WriterGate(const WriterGate &) = delete;
    WriterGate &operator=(const WriterGate &) = delete;

private:
    sqlite3 *m_db = nullptr;
};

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
    QByteArray touch = "SELECT 0";
    for (const QByteArray &schema : fileSchemas(m_db))
        touch += " + (SELECT count(*) FROM \"" + schema + "\".sqlite_master)";
    exec(m_db, "BEGIN");
    try {
        std::unique_ptr<WriterGate> gate;
        if (!sqlite3_db_readonly(m_db, "main") && inWalMode(m_db))
            gate = std::make_unique<WriterGate>(m_db);
        exec(m_db, touch.constData());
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
    // The pages the run read go back: the plant file is attached under several names,
    // each with a cache of its own, which would keep megabytes between runs. The next run
    // reads them again from the system's file cache.
    sqlite3_db_release_memory(db);
}
