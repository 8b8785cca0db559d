// The database connection: an ordered, case-insensitive parameter list, before/after
// connect hooks, explicit and on-demand open, and the engine chosen from the database name.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class QSqlDatabase;
class Query;
struct sqlite3;

class Connection
{
public:
    enum class Engine { Sqlite, Oracle };
    using Param = QPair<QString, QString>;
    using Hook = std::function<void(Connection &)>;

    static inline const QString DatabaseParam = QStringLiteral("Database");
    static inline const QString UserNameParam = QStringLiteral("User_Name");
    static inline const QString PasswordParam = QStringLiteral("Password");

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Parameters keep their insertion order; names compare without case. Any change
    // (setting, removing, replacing) while open closes the connection first.
    void setParam(const QString &name, const QString &value);
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;
    void removeParam(const QString &name);
    const QList<Param> &params() const { return m_params; }
    void setParams(const QList<Param> &params);

    void setDatabase(const QString &database) { setParam(DatabaseParam, database); }
    QString database() const { return param(DatabaseParam); }
    void setUserName(const QString &user) { setParam(UserNameParam, user); }
    QString userName() const { return param(UserNameParam); }
    void setPassword(const QString &password) { setParam(PasswordParam, password); }

    // Runs before every connect attempt (may adjust parameters) and after every
    // successful connect. A throwing before-hook aborts the connect; a throwing
    // after-hook leaves the connection open and its error reaches the caller.
    void setBeforeConnect(Hook hook) { m_before = std::move(hook); }
    void setAfterConnect(Hook hook) { m_after = std::move(hook); }

    // Connects (a no-op when open). Throws ModuleError with the origin's message; on
    // failure the connection stays closed and keeps its parameters.
    void open();
    // Opens when closed; what every statement calls before it runs.
    void ensureOpen();
    // Closes every query running on it, then the session.
    void close();
    bool isOpen() const { return m_open; }

    // From the database name: "sqlite:PATH" or a path to an existing file is the embedded
    // engine, anything else an Oracle connect identifier.
    Engine engine() const;
    static Engine engineFor(const QString &database);
    // The embedded file path for a database name of the embedded engine.
    static QString embeddedPath(const QString &database);

    // Throws ModuleError unless `version` and `sourceId`, as the SQLite library behind Qt's
    // plugin reports them, are those of the library this module calls. The module works on
    // the plugin's raw handle, which is only sound while both are one library.
    static void requireSameSqlite(const QString &version, const QString &sourceId);

    // Valid only while open.
    QSqlDatabase sqlDatabase() const;
    // The SQLite handle while open on the embedded engine, else null.
    sqlite3 *sqliteHandle() const { return m_handle; }
    // Unique name of the underlying QSqlDatabase connection.
    const QString &connectionName() const { return m_connectionName; }

private:
    friend class Query;
    void attach(Query *query);
    void detach(Query *query);
    qsizetype indexOf(const QString &name) const;
    void changing();
    void openSqlite();
    void openOracle();

    QList<Param> m_params;
    Hook m_before;
    Hook m_after;
    QString m_connectionName;
    sqlite3 *m_handle = nullptr;
    bool m_open = false;
    Engine m_openEngine = Engine::Sqlite;
    QList<Query *> m_queries;
};
