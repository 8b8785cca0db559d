// The host program's show command: its command line, its secrets and the module's
// failure messages, run as a user runs it.
#include "plantdb/plantsession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHostProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void failures_data();
    void failures();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void TestHostProgram::initTestCase()
{
    m_db = m_dir.filePath(u"plant.db"_s);
    plantdb::createPlantDatabase(m_db, u"ana"_s, u"pw-ana"_s, u"HOSTROLE0123456789ABCDEFGHIJK"_s, {1},
                                 plantdb::HashCost::TestMinimum);
}

void TestHostProgram::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString server = u"sqlite:"_s + m_db;
    const QString role = u"HOSTROLE0123456789ABCDEFGHIJK"_s;
    QTest::addRow("no user") << QStringList{u"show"_s, u"--server"_s, server} << u"pw-ana"_s << role << 2
                             << u"--server and --user are required"_s;
    QTest::addRow("unknown option") << QStringList{u"show"_s, u"--password"_s, u"x"_s} << u"pw-ana"_s << role
                                    << 2 << u"unknown option --password"_s;
    QTest::addRow("line break in a value")
        << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana\r\nPASSWORD=x"_s}
        << u"pw-ana"_s << role << 2 << u"line breaks"_s;
    QTest::addRow("no password") << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s}
                                 << QString() << role << 1 << u"PREEMBARQUE_PASSWORD"_s;
    QTest::addRow("wrong password") << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s}
                                    << u"not-it"_s << role << 1 << u"ORA-01017"_s;
    QTest::addRow("missing database")
        << QStringList{u"show"_s, u"--server"_s, u"sqlite:"_s + m_dir.filePath(u"none.db"_s), u"--user"_s, u"ana"_s}
        << u"pw-ana"_s << role << 1 << u"none.db"_s;
    QTest::addRow("rejected role") << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s}
                                   << u"pw-ana"_s << u"OTHERROLE"_s << 1 << u"ORA-01979"_s;
}

void TestHostProgram::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    QFETCH(QString, role);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"PREEMBARQUE_PASSWORD"_s);
    if (!password.isEmpty())
        env.insert(u"PREEMBARQUE_PASSWORD"_s, password);
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, role);
    // Run as from a job without a desktop session: Qt must not complain about it.
    env.remove(u"XDG_RUNTIME_DIR"_s);
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    QVERIFY(host.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(host.readAllStandardError());
    QTEST(host.exitCode(), "exitCode");
    QFETCH(QString, message);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(!err.contains(u"XDG_RUNTIME_DIR"_s), qPrintable(err));
    if (!password.isEmpty())
        QVERIFY(!err.contains(password));
}

QTEST_GUILESS_MAIN(TestHostProgram)
#include "tst_hostprogram.moc"
