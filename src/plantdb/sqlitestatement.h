// A prepared SQLite statement that finalizes itself, and failures that carry SQLite's text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace plantdb {

class SqliteStatement
{
public:
    // Prepares `sql`; throws ModuleError with SQLite's message on failure.
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binding positions are 1-based, like SQLite's.
    void bind(int pos, qint64 value);
    void bind(int pos, double value);
    void bind(int pos, const QString &value);
    void bind(int pos, const QByteArray &blob);
    void bindNull(int pos);
    // Binds an invalid QVariant as NULL, integers, doubles and texts by their type.
    void bind(int pos, const QVariant &value);

    // Steps once: true when a row is available, false when done; throws on error.
    bool step();
    // Runs to completion and resets, keeping the bindings cleared for reuse.
    void run();
    void reset();

    bool isNull(int col) const;
    qint64 int64(int col) const;
    double real(int col) const;
    QString text(int col) const;
    QByteArray blob(int col) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs one or more statements without results; throws ModuleError with SQLite's message.
void execSql(sqlite3 *db, const char *sql);
// SQLite's current error text of `db`.
QString sqliteMessage(sqlite3 *db);

} // namespace plantdb
