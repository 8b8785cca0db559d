// Connection: parameters, hooks, engine choice and the embedded engine's safe open.
#include "data/connection.h"

#include "common/moduleerror.h"
#include "data/databasemessage.h"
#include "data/decimal.h"
#include "data/query.h"
#include "data/sqlerror.h"
#include "plantdb/plantsession.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

QString nextConnectionName()
{
    // QSqlDatabase registers connections by name process-wide, so the atomic counter gives each
    // Connection its own name, such as pe_connection_1, then pe_connection_2.
    static QAtomicInteger<quint64> counter;
    return u"pe_connection_%1"_s.arg(++counter);
}

const QString embeddedPrefix = u"sqlite:"_s;

// Removes the Qt connection once no QSqlDatabase copy of it remains in this scope.
void dropDatabase(const QString &name)
{
    {
        // Passing false looks the connection up without opening it. The inner scope destroys this
        // copy before removeDatabase, which Qt requires so that no copy of the connection is still
        // alive.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

Connection::Connection() : m_connectionName(nextConnectionName())
{
    // Registers Decimal with Qt's meta-type system.
    qRegisterMetaType<Decimal>();
}

Connection::~Connection()
{
    // Queries are told the connection is closing, then that it is gone; the list is copied because
    // queries may detach while being notified.
    close();
    const QList<Query *> queries = m_queries;
    for (Query *q : queries)
        q->connectionGone();
}

qsizetype Connection::indexOf(const QString &name) const
{
    // Parameter names match case-insensitively; the first match wins.
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        if (m_params[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void Connection::changing()
{
    // Any parameter change closes an open connection so the next open uses the new values.
    close();
}

void Connection::setParam(const QString &name, const QString &value)
{
    changing();
    const qsizetype i = indexOf(name);
    if (i < 0)
        m_params.append({name, value});
    else
        m_params[i].second = value;
}

QString Connection::param(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QString() : m_params[i].second;
}

bool Connection::hasParam(const QString &name) const
{
    return indexOf(name) >= 0;
}

void Connection::removeParam(const QString &name)
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return;
    // Removing an absent name does not close the connection.
    changing();
    m_params.removeAt(i);
}

void Connection::setParams(const QList<Param> &params)
{
    changing();
    m_params.clear();
    // Through setParam so a repeated name keeps one entry.
    for (const Param &p : params) {
        // A later duplicate overwrites the earlier value and keeps its position: ("User","a") then
        // ("user","b") leaves one entry ("User","b").
        const qsizetype i = indexOf(p.first);
        if (i < 0)
            m_params.append(p);
        else
            m_params[i].second = p.second;
    }
}

Connection::Engine Connection::engineFor(const QString &database)
{
    const QString name = database.trimmed();
    // "sqlite:" in any case, or a path to an existing file, picks the embedded engine;
    // "sqlite:/x.db" does so even when the file is missing, and openSqlite reports that. Anything
    // else is Oracle.
    if (name.startsWith(embeddedPrefix, Qt::CaseInsensitive) || QFileInfo(name).isFile())
        return Engine::Sqlite;
    return Engine::Oracle;
}

QString Connection::embeddedPath(const QString &database)
{
    const QString name = database.trimmed();
    return name.startsWith(embeddedPrefix, Qt::CaseInsensitive) ? name.mid(embeddedPrefix.size())
                                                                : name;
}

Connection::Engine Connection::engine() const
{
    // While open this is the engine actually opened, which a file appearing or vanishing
    // afterwards cannot change.
    return m_open ? m_openEngine : engineFor(database());
}

QSqlDatabase Connection::sqlDatabase() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Connection::open()
{
    if (m_open)
        return;
    // The hook runs before the engine is chosen and may still set parameters, since close() does
    // nothing while closed.
    if (m_before)
        m_before(*this);
    const Engine engine = engineFor(database());
    if (engine == Engine::Sqlite)
        openSqlite();
    else
        openOracle();
    // Set only after the engine opened; a throw above leaves the connection closed.
    m_openEngine = engine;
    m_open = true;
    // A failing session set-up leaves the connection open; its error goes to the caller.
    if (m_after)
        m_after(*this);
}

void Connection::ensureOpen()
{
    if (!m_open)
        open();
}

void Connection::openSqlite()
{
    // These checks run before any Qt connection exists.
    const QString path = embeddedPath(database());
    if (path.isEmpty())
        throw ModuleError(u"Nenhum arquivo de banco informado"_s);
    const QFileInfo info(path);
    if (!info.exists())
        throw ModuleError(u"O arquivo de banco '%1' não existe"_s.arg(path));
    if (info.isDir())
        throw ModuleError(u"'%1' é uma pasta, não um arquivo de banco"_s.arg(path));
    if (!QSqlDatabase::isDriverAvailable(u"QSQLITE"_s))
        throw ModuleError(u"O driver SQLite (o plug-in QSQLITE do Qt) não está instalado"_s);

    // mode=rw never creates a file, and keeps the attached in-memory schema writable.
    const QByteArray encoded = QUrl::toPercentEncoding(info.absoluteFilePath(), "/");
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
        db.setConnectOptions(u"QSQLITE_OPEN_URI"_s);
        db.setDatabaseName(u"file:"_s + QString::fromLatin1(encoded) + u"?mode=rw"_s);
        if (!db.open())
            throw ModuleError(
                u"Não foi possível abrir o arquivo de banco '%1': %2"_s.arg(path, sqlError(db.lastError()).message()));
        {
            QSqlQuery probe(db);
            // The handle taken below is used with the module's own SQLite functions, so the
            // driver's library must be the very one the module links.
            if (!probe.exec(u"SELECT sqlite_version(), sqlite_source_id()"_s) || !probe.next())
                throw sqlError(probe.lastError());
            requireSameSqlite(probe.value(0).toString(), probe.value(1).toString());
        }
        const QVariant handle = db.driver()->handle();
        // The variant's type name is checked before the cast reads it as a sqlite3 pointer.
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3 *const *>(handle.constData()))
            throw ModuleError(u"O driver SQLite não devolveu o acesso ao banco"_s);
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        plantdb::prepareSession(m_handle, info.absoluteFilePath(), userName(), param(PasswordParam));
    } catch (const ModuleError &e) {
        // Any failure clears the handle and drops the half-made Qt connection, so a later open()
        // can add it again under the same name.
        m_handle = nullptr;
        dropDatabase(m_connectionName);
        // The embedded login refuses with Oracle's own error text.
        throw ModuleError(readableDatabaseMessage(e.message()));
    } catch (...) {
        m_handle = nullptr;
        dropDatabase(m_connectionName);
        throw;
    }
}

void Connection::requireSameSqlite(const QString &version, const QString &sourceId)
{
    const QString ownVersion = QString::fromLatin1(sqlite3_libversion());
    const QString ownSourceId = QString::fromLatin1(sqlite3_sourceid());
    if (version != ownVersion || sourceId != ownSourceId)
        throw ModuleError(u"O driver SQLite do Qt (plugin QSQLITE) e o módulo usam bibliotecas SQLite "
                          "diferentes: %1 (%2) no driver, %3 (%4) no módulo. O banco da planta só pode "
                          "ser aberto quando ambos usam a mesma biblioteca."_s
                              .arg(version, sourceId, ownVersion, ownSourceId));
}

void Connection::openOracle()
{
    // Checked before addDatabase so no connection is registered for a missing driver.
    if (!QSqlDatabase::isDriverAvailable(u"QOCI"_s))
        throw ModuleError(u"Não foi possível conectar a '%1': o driver Oracle (o plug-in QOCI do Qt) não "
                          "está instalado. Um banco embutido se indica como sqlite:CAMINHO."_s
                              .arg(database()));
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QOCI"_s, m_connectionName);
        db.setDatabaseName(database().trimmed());
        db.setUserName(userName());
        db.setPassword(param(PasswordParam));
        if (!db.open())
            throw sqlError(db.lastError());
    } catch (...) {
        dropDatabase(m_connectionName);
        throw;
    }
}

void Connection::close()
{
    if (!m_open)
        return;
    // Statements must be finalized before the engine lets the session go.
    const QList<Query *> queries = m_queries;
    // Iterates a copy because queries may detach while closing.
    for (Query *q : queries)
        q->connectionClosing();
    m_handle = nullptr;
    m_open = false;
    // Dropped last, after every query has let its statements go.
    dropDatabase(m_connectionName);
}

void Connection::attach(Query *query)
{
    // No duplicate check: a query attached twice is listed twice, and detach removes one entry.
    m_queries.append(query);
}

void Connection::detach(Query *query)
{
    m_queries.removeOne(query);
}
