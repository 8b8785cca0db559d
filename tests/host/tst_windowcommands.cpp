// The host program's search, search-multi and lookup commands run as a user runs them:
// their command lines and every failure that ends them before a window opens. (What the
// windows answer is covered through the same C interface by tst_search_e2e.)
#include "plantdb/plantsession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Handed to the host through PREEMBARQUE_PASSWORD; failures() also checks that no error text ever
// repeats it.
const QString Password = u"pw-ana-7"_s;
// Role password the database is created with; failures() hands the same value to the host through
// PREEMBARQUE_ROLE_PASSWORD.
const QString Role = u"WINROLE0123456789ABCDEFGHIJKL"_s;
} // namespace

class TestWindowCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void failures_data();
    void failures();

private:
    QTemporaryDir m_dir;
    // Server argument for every case: the "sqlite:" prefix followed by the database file's path,
    // as built in initTestCase.
    QString m_server;
};

void TestWindowCommands::initTestCase()
{
    // The database lives in the temporary directory, which goes away with the test object.
    const QString db = m_dir.filePath(u"plant.db"_s);
    plantdb::createPlantDatabase(db, u"ana"_s, Password, Role, {1});
    m_server = u"sqlite:"_s + db;
}

void TestWindowCommands::failures_data()
{
    // Each row holds the host's arguments, whether an offscreen platform is offered, the expected
    // exit code, and a piece of text that standard error must contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Holds only the server and user. Each row adds its own --sql and options, so a row can leave
    // out exactly the part it tests.
    const QStringList connect{u"--server"_s, m_server, u"--user"_s, u"ana"_s};
    const QString products = u"SELECT codigo_produto \"Código\", descricao \"Descrição\" FROM kerva_ven.produto"_s;
    const QString missing = u"SELECT codigo \"Código\", nome \"Nome\" FROM kerva_ven.tabela_ausente"_s;

    // Exit code 2 marks a command line the host refuses before connecting. Exit code 1 marks a
    // failure found after the arguments were accepted.
    QTest::addRow("search without a query") << QStringList{u"search"_s} + connect << true << 2 << u"--sql"_s;
    QTest::addRow("lookup without a user")
        << QStringList{u"lookup"_s, u"--server"_s, m_server, u"--sql"_s, products} << true << 2 << u"--user"_s;
    // Passwords come only from the environment, so --password is an unknown option rather than a
    // way to pass one.
    QTest::addRow("unknown option") << QStringList{u"search-multi"_s, u"--password"_s, u"x"_s} << true << 2
                                    << u"opção desconhecida: --password"_s;
    QTest::addRow("option without its value")
        << QStringList{u"search"_s} + connect + QStringList{u"--sql"_s, products, u"--result"_s} << true << 2
        << u"--result precisa de um valor"_s;
    QTest::addRow("number that is none") << QStringList{u"lookup"_s} + connect
                                                + QStringList{u"--sql"_s, products, u"--packet"_s, u"todos"_s}
                                         << true << 2 << u"--packet precisa de um número inteiro"_s;
    // In the key=value connection block, with one pair per line, this user would add a PASSWORD
    // line of its own, so the host refuses it at exit code 2.
    QTest::addRow("line break in the user")
        << QStringList{u"search"_s, u"--server"_s, m_server, u"--user"_s, u"ana\nPASSWORD=x"_s, u"--sql"_s, products}
        << true << 2 << u"quebras de linha"_s;
    // The only row run with no display at all: the host fails with code 1 instead of opening a
    // window.
    QTest::addRow("no display") << QStringList{u"search"_s} + connect + QStringList{u"--sql"_s, products}
                                << false << 1 << u"não há tela"_s;
    // These two rows pass the host's parsing and are refused by the module, hence exit code 1 and
    // the module's own wording.
    QTest::addRow("operator the module refuses")
        << QStringList{u"search"_s} + connect + QStringList{u"--sql"_s, products, u"--operator"_s, u"12"_s} << true
        << 1 << u"default_operator inválido: 12"_s;
    QTest::addRow("packet size the module refuses")
        << QStringList{u"lookup"_s} + connect + QStringList{u"--sql"_s, products, u"--packet"_s, u"0"_s} << true << 1
        << u"packet_records inválido: 0"_s;
    // The table in `missing` does not exist, so each of the three commands reports the module's
    // rejection, naming the table.
    QTest::addRow("search: rejected statement")
        << QStringList{u"search"_s} + connect + QStringList{u"--sql"_s, missing} << true << 1 << u"tabela_ausente"_s;
    QTest::addRow("search-multi: rejected statement")
        << QStringList{u"search-multi"_s} + connect + QStringList{u"--sql"_s, missing, u"--multi"_s} << true << 1
        << u"tabela_ausente"_s;
    QTest::addRow("lookup: rejected statement")
        << QStringList{u"lookup"_s} + connect + QStringList{u"--sql"_s, missing} << true << 1 << u"tabela_ausente"_s;
}

void TestWindowCommands::failures()
{
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_PASSWORD"_s, Password);
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, Role);
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    // Both are removed in every row, so even on a desktop session the host sees no real screen.
    // Rows with display true get the offscreen platform instead.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    if (display)
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    else
        env.remove(u"QT_QPA_PLATFORM"_s);
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    // A window that opened by mistake would wait for a person: end it and fail.
    if (!host.waitForFinished(30000)) {
        host.kill();
        host.waitForFinished();
        QFAIL("the command did not end: a window opened");
    }
    // Both streams are read before any check, so a failed check can print what the host wrote.
    const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(host.readAllStandardError());
    QTEST(host.exitCode(), "exitCode");
    QFETCH(QString, message);
    QVERIFY2(err.contains(message), qPrintable(err));
    // Failures are written only to standard error.
    QVERIFY2(out.isEmpty(), qPrintable(out));
    // The password handed in through the environment must not appear in any message.
    QVERIFY(!err.contains(Password));
}

// The test shows no window itself; any window would belong to the host process.
QTEST_GUILESS_MAIN(TestWindowCommands)
#include "tst_windowcommands.moc"
