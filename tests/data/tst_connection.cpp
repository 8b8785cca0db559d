// Connection: parameters, hooks, on-demand connect, engine choice, connect errors and
// the privacy of each session's key sets.
#include "datafixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

class TestConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The test password is fetched before any test. connectErrors also uses it to check that no
    // error message contains it.
    void initTestCase() { testPassword(); }

    void parametersKeepOrderAndIgnoreCase()
    {
        Connection c;
        // Parameter names are compared without case. Setting "database" replaces the value of
        // "Database" but keeps its first spelling and its position.
        c.setParam(u"Database"_s, u"sqlite:/x"_s);
        c.setParam(u"DEFAULT COMPANY"_s, u"12"_s);
        c.setParam(u"database"_s, u"sqlite:/y"_s);
        QCOMPARE(c.params().size(), 2);
        QCOMPARE(c.params().at(0).first, u"Database"_s);
        QCOMPARE(c.database(), u"sqlite:/y"_s);
        QCOMPARE(c.param(u"default company"_s), u"12"_s);
        QVERIFY(c.hasParam(u"Default Company"_s));
        c.removeParam(u"DEFAULT company"_s);
        QVERIFY(!c.hasParam(u"DEFAULT COMPANY"_s));
        // setParams replaces the whole list. The later "a" overrides "A" while keeping the first
        // spelling, and "Database" is gone.
        c.setParams({{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"a"_s, u"3"_s}});
        QCOMPARE(c.params().size(), 2);
        QCOMPARE(c.param(u"A"_s), u"3"_s);
        QVERIFY(!c.hasParam(u"Database"_s));
    }

    void engineFollowsDatabaseName_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("embedded");
        // A "sqlite:" prefix in any case selects the embedded engine even for a missing path. A
        // bare path selects it only when the file exists, and other names select the other engine.
        QTest::addRow("sqlite prefix") << u"sqlite:/nowhere/plant.db"_s << true;
        QTest::addRow("prefix any case") << u"SQLite:/nowhere/plant.db"_s << true;
        QTest::addRow("existing file") << QString() << true;
        QTest::addRow("tns alias") << u"KERVA"_s << false;
        QTest::addRow("easy connect") << u"dbhost:1521/kerva"_s << false;
        QTest::addRow("missing path without prefix") << u"/nowhere/plant.db"_s << false;
    }
    void engineFollowsDatabaseName()
    {
        QFETCH(QString, database);
        QFETCH(bool, embedded);
        QTemporaryDir dir;
        // The empty row stands for an existing file: an empty file is created in a temporary
        // folder and its path is used without a prefix.
        if (database.isEmpty()) {
            database = dir.filePath(u"f.db"_s);
            QFile f(database);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        Connection c;
        c.setDatabase(database);
        // The engine is judged from the database name alone, without opening anything.
        QCOMPARE(c.engine() == Connection::Engine::Sqlite, embedded);
    }

    void onDemandConnectRunsAfterConnectHookBeforeTheStatement()
    {
        DataFixture fx;
        auto c = fx.connection();
        QStringList calls;
        // Opening the query connects on demand. The before hook runs, then the after hook, whose
        // insert runs on the new connection before the query's select, so the count is 1.
        c->setBeforeConnect([&](Connection &) { calls << u"before"_s; });
        c->setAfterConnect([&](Connection &conn) {
            calls << u"after"_s;
            Query q(&conn);
            q.setSql(u"insert into kerva.clausula_in (chave, numero) values (7, 1)"_s);
            q.execSql();
        });
        QVERIFY(!c->isOpen());
        Query q(c.get());
        q.setSql(u"select count(*) from kerva.clausula_in where chave = 7"_s);
        q.open();
        QVERIFY(c->isOpen());
        QCOMPARE(calls, QStringList({u"before"_s, u"after"_s}));
        QCOMPARE(q.value(0).toLongLong(), 1);
    }

    void changingAParameterClosesTheConnection()
    {
        DataFixture fx;
        auto c = fx.connection();
        int connects = 0;
        c->setAfterConnect([&](Connection &) { ++connects; });
        c->open();
        Query q(c.get());
        q.setSql(u"select 1"_s);
        q.open();
        // Changing a parameter on an open connection closes it and deactivates its queries. The
        // next query open reconnects and runs the after hook again.
        c->setParam(u"DEFAULT COMPANY"_s, u"5"_s);
        QVERIFY(!c->isOpen());
        QVERIFY(!q.isActive());
        QCOMPARE(connects, 1);
        q.open();
        QVERIFY(c->isOpen());
        QCOMPARE(connects, 2);
        // Removing a parameter closes the connection too.
        c->removeParam(u"default company"_s);
        QVERIFY(!c->isOpen());
    }

    void failingAfterConnectHookLeavesItOpen()
    {
        DataFixture fx;
        auto c = fx.connection();
        // The hook's query fails, and open passes on the engine's message as a ModuleError. The
        // connection is nevertheless left open.
        c->setAfterConnect([](Connection &conn) {
            Query q(&conn);
            q.setSql(u"select * from no_such_routine_table"_s);
            q.open();
        });
        try {
            c->open();
            QFAIL("open should fail");
        } catch (const ModuleError &e) {
            QCOMPARE(e.message(), u"no such table: no_such_routine_table"_s);
        }
        QVERIFY(c->isOpen());
    }

    void connectErrors_data()
    {
        // kind selects how the target is prepared below, and fragment is part of the message that
        // open must give.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fragment");
        QTest::addRow("missing file") << u"missing"_s << u"não existe"_s;
        QTest::addRow("directory") << u"directory"_s << u"é uma pasta"_s;
        QTest::addRow("not sqlite") << u"text"_s << u"não é um arquivo SQLite"_s;
        QTest::addRow("no plant schema") << u"bare"_s << u"não é um banco da planta"_s;
        QTest::addRow("wrong password") << u"password"_s
                                        << u"Usuário ou senha inválidos; acesso negado (ORA-01017)"_s;
        // The Oracle case is tested only where the QOCI driver is missing; the message must then
        // name it.
        if (!QSqlDatabase::isDriverAvailable(u"QOCI"_s))
            QTest::addRow("no oracle driver") << u"oracle"_s << u"QOCI"_s;
    }
    void connectErrors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fragment);
        DataFixture fx;
        auto c = fx.connection();
        // By default the target is a file named after kind in the fixture's folder. For "missing"
        // it is never created.
        QString path = fx.dir.filePath(kind + u".db"_s);
        if (kind == u"password") {
            // The real fixture database with a wrong password; the message must use the logon text
            // and not reveal the password.
            c->setPassword(testPassword() + u"x"_s);
            path = fx.path;
        } else if (kind == u"directory") {
            QVERIFY(QDir(fx.dir.path()).mkdir(kind));
            path = fx.dir.filePath(kind);
        } else if (kind == u"text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is plain text, not a database file at all\n");
        } else if (kind == u"bare") {
            // A valid SQLite file holding only an unrelated table, so it lacks the plant's schema.
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &db);
            sqlite3_exec(db, "create table other (x)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // The "sqlite:" prefix keeps the embedded engine even when the file is missing.
        c->setDatabase(kind == u"oracle" ? u"KERVA"_s : u"sqlite:"_s + path);
        try {
            c->open();
            QFAIL("open should fail");
        } catch (const ModuleError &e) {
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
            QVERIFY(!e.message().contains(testPassword()));
        }
        // After a failed open the connection is closed and still holds the Password parameter. A
        // missing file must not be created by the attempt.
        QVERIFY(!c->isOpen());
        QVERIFY(c->hasParam(u"Password"_s));
        if (kind == u"missing")
            QVERIFY(!QFile::exists(path));
    }

    // The module registers its functions on the plugin's raw handle: a plugin built on
    // another SQLite must be refused before that handle is used.
    void sqliteLibraryOfThePluginMustBeTheModules_data()
    {
        // The version and source id of the SQLite linked here are the reference. Another version,
        // the same version with another build id, or nothing reported must all be refused.
        const QString version = QString::fromLatin1(sqlite3_libversion());
        const QString sourceId = QString::fromLatin1(sqlite3_sourceid());
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("same library") << version << sourceId << true;
        QTest::addRow("other version") << u"3.7.17"_s << sourceId << false;
        QTest::addRow("same version, other build") << version << sourceId + u"x"_s << false;
        QTest::addRow("nothing reported") << QString() << QString() << false;
    }
    void sqliteLibraryOfThePluginMustBeTheModules()
    {
        QFETCH(QString, version);
        QFETCH(QString, sourceId);
        QFETCH(bool, accepted);
        try {
            Connection::requireSameSqlite(version, sourceId);
            QVERIFY(accepted);
        } catch (const ModuleError &e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            // The refusal names the module's own SQLite version.
            QVERIFY2(e.message().contains(u"bibliotecas SQLite diferentes"_s), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QString::fromLatin1(sqlite3_libversion())), qPrintable(e.message()));
        }
    }

    void keySetsArePrivateToEachConnection()
    {
        DataFixture fx;
        auto a = fx.connection();
        auto b = fx.connection();
        // Both sessions insert key 1, and b deletes its own row. a still reads only 10, and b
        // counts zero rows, so neither sees the other's key set.
        EXEC_OK(a.get(), u"insert into kerva.clausula_in (chave, numero) values (1, 10)"_s);
        EXEC_OK(b.get(), u"insert into kerva.clausula_in (chave, numero) values (1, 20)"_s);
        EXEC_OK(b.get(), u"delete from kerva.clausula_in where chave = 1 and numero = 20"_s);
        Query qa(a.get());
        qa.setSql(u"select numero from kerva.clausula_in where chave = 1"_s);
        qa.open();
        QCOMPARE(qa.value(0).value<Decimal>().toString(), u"10"_s);
        qa.next();
        QVERIFY(qa.eof());
        Query qb(b.get());
        qb.setSql(u"select count(*) from kerva.clausula_in"_s);
        qb.open();
        QCOMPARE(qb.value(0).toLongLong(), 0);
    }

    void closingAndDestroyingReleaseQueries()
    {
        DataFixture fx;
        auto c = fx.connection();
        Query q(c.get());
        q.setSql(u"select * from kerva_ven.pedido"_s);
        q.open();
        // Closing the connection deactivates its query, and the query can open again by
        // reconnecting on demand. Destroying the connection clears the query's connection pointer.
        c->close();
        QVERIFY(!q.isActive());
        q.open();
        QVERIFY(q.isActive());
        c.reset();
        QVERIFY(q.connection() == nullptr);
        QVERIFY(!q.isActive());
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
