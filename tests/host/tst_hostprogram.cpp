// The host program's command line (help, version, usage errors) and the show command's
// secrets and module failure messages, run as a user runs it.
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
    void helpAndVersion_data();
    void helpAndVersion();
    void argumentErrorPrintsOneLineAndTheUsageOnce_data();
    void argumentErrorPrintsOneLineAndTheUsageOnce();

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
                             << u"--server e --user são obrigatórios"_s;
    QTest::addRow("unknown option") << QStringList{u"show"_s, u"--password"_s, u"x"_s} << u"pw-ana"_s << role
                                    << 2 << u"opção desconhecida: --password"_s;
    QTest::addRow("line break in a value")
        << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana\r\nPASSWORD=x"_s}
        << u"pw-ana"_s << role << 2 << u"quebras de linha"_s;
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

namespace {

struct Run
{
    int exitCode;
    QString out, err;
};

Run runHost(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    if (!host.waitForFinished(30000))
        return {-1, {}, {}};
    return {host.exitCode(), QString::fromLocal8Bit(host.readAllStandardOutput()),
            QString::fromLocal8Bit(host.readAllStandardError())};
}

} // namespace

void TestHostProgram::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    // What a person needs before a first run: the secrets' variables, both kinds of server
    // and how numbers are written.
    const QStringList conventions = {u"PREEMBARQUE_PASSWORD "_s, u"PREEMBARQUE_ROLE_PASSWORD"_s,
                                     u"PREEMBARQUE_SERVICE_PASSWORD"_s, u"identificador de conexão Oracle"_s,
                                     u"sqlite:CAMINHO"_s, u"LC_NUMERIC"_s, u"(C ou POSIX) valem os do Brasil"_s};
    QTest::addRow("--help") << QStringList{u"--help"_s}
                            << conventions + QStringList{u"uso: preembarque COMANDO"_s, u"preembarque report "_s,
                                                         u"preembarque search-multi "_s, u"COMANDO --help"_s};
    QTest::addRow("-h") << QStringList{u"-h"_s} << QStringList{u"uso: preembarque COMANDO"_s};
    QTest::addRow("report --help")
        << QStringList{u"report"_s, u"--help"_s}
        << conventions + QStringList{u"uso: preembarque report --server"_s, u"--printer [FILA]"_s, u"--order N"_s,
                                     u"-h, --help"_s, u"--version"_s};
    QTest::addRow("report -h among other options")
        << QStringList{u"report"_s, u"--server"_s, u"x"_s, u"-h"_s} << QStringList{u"uso: preembarque report"_s};
    QTest::addRow("show --help") << QStringList{u"show"_s, u"--help"_s}
                                 << conventions + QStringList{u"--non-modal"_s, u"--company N"_s};
    QTest::addRow("search --help") << QStringList{u"search"_s, u"--help"_s}
                                   << QStringList{u"--single"_s, u"--order COLUNA"_s, u"3 Contendo"_s};
    QTest::addRow("search-multi --help") << QStringList{u"search-multi"_s, u"--help"_s}
                                         << QStringList{u"--multi"_s, u"--active-column NOME"_s};
    QTest::addRow("lookup --help") << QStringList{u"lookup"_s, u"--help"_s} << QStringList{u"--packet N"_s};
    QTest::addRow("demo-db --help") << QStringList{u"demo-db"_s, u"--help"_s}
                                    << QStringList{u"CAMINHO"_s, u"--scale N"_s, u"--seed S"_s};
    QTest::addRow("view --help") << QStringList{u"view"_s, u"--help"_s} << QStringList{u"ARQUIVO"_s};
    QTest::addRow("--version") << QStringList{u"--version"_s} << QStringList{u"preembarque 1."_s};
    QTest::addRow("report --version") << QStringList{u"report"_s, u"--version"_s} << QStringList{u"preembarque 1."_s};
}

void TestHostProgram::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    const Run run = runHost(args);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    for (const QString &text : expected)
        QVERIFY2(run.out.contains(text), qPrintable(text + u" missing from:\n"_s + run.out));
}

void TestHostProgram::argumentErrorPrintsOneLineAndTheUsageOnce_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("usage");
    QTest::addRow("unknown option") << QStringList{u"report"_s, u"--bogus"_s, u"x"_s}
                                    << u"preembarque: opção desconhecida: --bogus"_s << u"uso: preembarque report "_s;
    QTest::addRow("missing value") << QStringList{u"search"_s, u"--server"_s, u"x"_s, u"--sql"_s}
                                   << u"preembarque: --sql precisa de um valor"_s << u"uso: preembarque search "_s;
    QTest::addRow("flag with a value") << QStringList{u"show"_s, u"--non-modal=1"_s}
                                       << u"preembarque: --non-modal não aceita valor"_s << u"uso: preembarque show "_s;
    QTest::addRow("extra word") << QStringList{u"view"_s, u"a.raf"_s, u"b.raf"_s}
                                << u"preembarque: argumento inesperado: b.raf"_s << u"uso: preembarque view "_s;
    QTest::addRow("required option missing")
        << QStringList{u"report"_s, u"--server"_s, u"sqlite:x.db"_s}
        << u"preembarque: --server, --user, --company, --date e --destination são obrigatórios"_s
        << u"uso: preembarque report "_s;
    QTest::addRow("unknown command") << QStringList{u"--frob"_s} << u"preembarque: comando desconhecido: --frob"_s
                                     << u"uso: preembarque COMANDO"_s;
    QTest::addRow("no command") << QStringList() << u"preembarque: nenhum comando informado"_s
                                << u"uso: preembarque COMANDO"_s;
}

void TestHostProgram::argumentErrorPrintsOneLineAndTheUsageOnce()
{
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    QFETCH(QString, usage);
    const Run run = runHost(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    const QStringList lines = run.err.split(u'\n');
    QCOMPARE(lines.first(), firstLine);
    QVERIFY2(lines.value(1).startsWith(usage), qPrintable(run.err));
    QCOMPARE(run.err.count(u"uso: "_s), 1);
    QCOMPARE(run.err.count(u"preembarque: "_s), 1);
}

QTEST_GUILESS_MAIN(TestHostProgram)
#include "tst_hostprogram.moc"
