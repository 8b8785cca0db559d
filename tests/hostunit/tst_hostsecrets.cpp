// The host program's secrets leave the environment when it starts, so no child process it
// starts afterwards (a session bus helper, a print filter) inherits them.
#include "hostsecrets.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHostSecrets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takenSecretsReachNoChild()
    {
        qputenv(HostSecrets::UserPasswordVariable, "senha-do-usuario-1");
        qputenv(HostSecrets::RolePasswordVariable, "PAPEL0123456789");
        qunsetenv(HostSecrets::ServicePasswordVariable);
        HostSecrets::takeFromEnvironment({HostSecrets::UserPasswordVariable, HostSecrets::RolePasswordVariable,
                                          HostSecrets::ServicePasswordVariable});
        QVERIFY(!qEnvironmentVariableIsSet(HostSecrets::UserPasswordVariable));
        QVERIFY(!qEnvironmentVariableIsSet(HostSecrets::RolePasswordVariable));
        QProcess child;
        child.start(u"/bin/sh"_s, {u"-c"_s, u"env"_s});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray environment = child.readAllStandardOutput();
        QVERIFY(environment.contains("PATH="));
        QVERIFY(!environment.contains("PREEMBARQUE_"));
        QVERIFY(!environment.contains("senha-do-usuario-1"));

        QCOMPARE(HostSecrets::value(HostSecrets::UserPasswordVariable), u"senha-do-usuario-1"_s);
        QCOMPARE(HostSecrets::value(HostSecrets::RolePasswordVariable), u"PAPEL0123456789"_s);
        // Never set: nothing taken, so the command can say which variable is missing.
        QVERIFY(HostSecrets::value(HostSecrets::ServicePasswordVariable).isNull());

        HostSecrets::wipe();
        QVERIFY(HostSecrets::value(HostSecrets::UserPasswordVariable).isNull());
    }
};

QTEST_GUILESS_MAIN(TestHostSecrets)
#include "tst_hostsecrets.moc"
