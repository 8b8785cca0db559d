// One committed state of the plant for every statement of a report run on the embedded
// engine, while other processes keep writing.
#pragma once

struct sqlite3;
class Connection;

// Begins one read transaction over every schema of an embedded connection (the plant file
// is attached under several names, and each must start reading at the same commit), so
// that every statement until end() reads the same snapshot. On a file in WAL mode the
// snapshot never holds a writer up; a writer that keeps the file locked longer than the
// busy timeout makes the begin fail with "database is locked". A connection that may only
// read the file, or a file in rollback-journal mode, gets the one read transaction
// without the WAL gate: its shared lock keeps writers from committing meanwhile.
// The run's own writes (its private key sets) are committed by end(). Nothing on Oracle,
// where each statement reads its own consistent state, as the session set-up expects.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Connection &connection);
    // The same on a bare embedded handle.
    explicit ReadSnapshot(sqlite3 *db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    // Ends the transaction (a no-op after the first call) and frees the page caches it
    // filled; throws ModuleError when the commit fails, after rolling it back.
    void end();

private:
    void begin();

    Connection *m_connection = nullptr;
    sqlite3 *m_db = nullptr;  // null when there is nothing to end
};
