// One committed state of the plant for every statement of a report run on the embedded
// engine, while other processes keep writing.
#pragma once

struct sqlite3;
class Connection;

// Begins one read transaction on the plant file of an embedded connection (its schema
// main), so that every statement until end() reads the same committed state. The run's
// statements name the plant's tables through main for that reason: the names the file is
// also attached under (kerva_ven, ...) are pagers of their own, each of which would start
// reading at its own first use. A read transaction neither takes nor waits for the write
// lock: in WAL mode a writer may hold the file as long as it likes, and a session that may
// only read the file gets the same snapshot. In rollback-journal mode its shared lock
// keeps writers from committing meanwhile, and a writer holding the file longer than the
// busy timeout makes the begin fail with "database is locked". The run's own writes go to
// its private key sets, in memory, and are committed by end(); nothing ever writes to the
// plant file. Nothing on Oracle, where each statement reads its own consistent state.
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
