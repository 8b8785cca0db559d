// The host program's command line (help, version, usage errors) and the show command's
// secrets and module failure messages, run as a user runs it; on a virtual X display
// (Xvfb, where installed) the failure box and the children the window toolkit starts.
#include "plantdb/plantsession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Each test slot starts the executable at PREEMBARQUE_HOST_PATH as a child process and checks its
// exit code and the text on its streams. m_dir holds the database made once in initTestCase and
// the files the display tests write. m_xvfb and m_display keep one Xvfb server that display()
// starts and every display test shares, until cleanupTestCase stops it.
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
    void secretsReachNoChildProcess();
    void windowCommandFailureShowsAMessageBox();
    void cleanupTestCase();

private:
    // A virtual X display for the program's windows; empty when Xvfb cannot run here.
    QString display();
    // Used by both display tests. The environment it returns sends the child's windows to
    // display(), so callers skip first when that is empty.
    QProcessEnvironment displayEnvironment();

    // Removed with the test object, together with plant.db, the bin folder and the recorded helper
    // output.
    QTemporaryDir m_dir;
    // The database file path; rows reach it as "sqlite:" followed by this path.
    QString m_db;
    // Started by the first display() call that finds Xvfb on PATH; cleanupTestCase stops it.
    QProcess m_xvfb;
    // Holds ":" and the number Xvfb reported. While it stays empty, each display() call tries to
    // start Xvfb again.
    QString m_display;
};

void TestHostProgram::initTestCase()
{
    // Every connecting row and both display tests use this one file. The "missing database" row
    // points at a different name in the same folder.
    m_db = m_dir.filePath(u"plant.db"_s);
    // The role password stored here is the same string the failure rows put in
    // PREEMBARQUE_ROLE_PASSWORD. So among those rows, only "rejected role" and "no role password"
    // are refused at the role step.
    plantdb::createPlantDatabase(m_db, u"ana"_s, u"pw-ana"_s, u"HOSTROLE0123456789ABCDEFGHIJK"_s, {1},
                                 plantdb::HashCost::TestMinimum);
}

// Each row gives the arguments, the PREEMBARQUE_PASSWORD value and the role password (an empty
// value leaves that variable unset), the expected exit code and a piece of stderr. Exit 2 marks a
// refusal of the command line; exit 1 marks a failure after the arguments were accepted.
void TestHostProgram::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // The sqlite: form of --server. Rows that must reach the database use it, so only the part a
    // row varies can fail.
    const QString server = u"sqlite:"_s + m_db;
    const QString role = u"HOSTROLE0123456789ABCDEFGHIJK"_s;
    QTest::addRow("no user") << QStringList{u"show"_s, u"--server"_s, server} << u"pw-ana"_s << role << 2
                             << u"--server e --user são obrigatórios"_s;
    // show does not accept --password as an option. The row expects exit 2 and the option named in
    // the message.
    QTest::addRow("unknown option") << QStringList{u"show"_s, u"--password"_s, u"x"_s} << u"pw-ana"_s << role
                                    << 2 << u"opção desconhecida: --password"_s;
    // The user value carries CR LF followed by more text. The expected message only has to mention
    // line breaks ("quebras de linha").
    QTest::addRow("line break in a value")
        << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana\r\nPASSWORD=x"_s}
        << u"pw-ana"_s << role << 2 << u"quebras de linha"_s;
    // QString() makes failures() leave PREEMBARQUE_PASSWORD unset. The message must name that
    // variable.
    QTest::addRow("no password") << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s}
                                 << QString() << role << 1 << u"PREEMBARQUE_PASSWORD"_s;
    // Exit 1 and the ORA-01017 code in the message. failures() also checks that "not-it" is never
    // echoed.
    QTest::addRow("wrong password") << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s}
                                    << u"not-it"_s << role << 1 << u"ORA-01017"_s;
    // none.db is never created in m_dir. The message must carry the file name the user gave.
    QTest::addRow("missing database")
        << QStringList{u"show"_s, u"--server"_s, u"sqlite:"_s + m_dir.filePath(u"none.db"_s), u"--user"_s, u"ana"_s}
        << u"pw-ana"_s << role << 1 << u"none.db"_s;
    // The login succeeds with pw-ana, but the role password differs from the one stored in
    // initTestCase.
    QTest::addRow("rejected role") << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s}
                                   << u"pw-ana"_s << u"OTHERROLE"_s << 1 << u"ORA-01979"_s;
    // The empty role leaves PREEMBARQUE_ROLE_PASSWORD unset. The message must name the variable.
    QTest::addRow("no role password") << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s}
                                      << u"pw-ana"_s << QString() << 1 << u"PREEMBARQUE_ROLE_PASSWORD"_s;
    // The company is checked as report checks it, before anything connects.
    QTest::addRow("company NaN")
        << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s, u"--company"_s, u"NaN"_s}
        << u"pw-ana"_s << role << 2 << u"--company precisa de um número inteiro, não \"NaN\""_s;
    // A negative number is refused with the same wording as NaN, quoting exactly what was given.
    QTest::addRow("company -1")
        << QStringList{u"show"_s, u"--server"_s, server, u"--user"_s, u"ana"_s, u"--company"_s, u"-1"_s}
        << u"pw-ana"_s << role << 2 << u"--company precisa de um número inteiro, não \"-1\""_s;
    // A global option before the command's name is the program's, not an unknown command.
    QTest::addRow("--module before the command")
        << QStringList{u"--module"_s, u"/nonexistent/libpreembarque.so"_s, u"show"_s, u"--server"_s, server,
                       u"--user"_s, u"ana"_s}
        << u"pw-ana"_s << role << 1 << u"Não foi possível carregar o módulo do relatório: /nonexistent"_s;
}

// The environment starts from the runner's own. Both secret variables are removed before a row
// sets them, so a value already in the runner's environment cannot reach rows that expect the
// variable unset.
void TestHostProgram::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    QFETCH(QString, role);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"PREEMBARQUE_PASSWORD"_s);
    // An empty column value means the variable stays absent, not set to an empty string.
    if (!password.isEmpty())
        env.insert(u"PREEMBARQUE_PASSWORD"_s, password);
    env.remove(u"PREEMBARQUE_ROLE_PASSWORD"_s);
    if (!role.isEmpty())
        env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, role);
    // Run as from a job without a desktop session: Qt must not complain about it.
    env.remove(u"XDG_RUNTIME_DIR"_s);
    // This points at the built module for every row. The "--module before the command" row still
    // expects /nonexistent to fail to load, so the --module option must take precedence over this
    // variable.
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    // A child that hangs for 30 seconds fails the row instead of blocking the run.
    QVERIFY(host.waitForFinished(30000));
    // Only stderr is read. Every expected message of these rows is an error written there.
    const QString err = QString::fromLocal8Bit(host.readAllStandardError());
    // QTEST compares against the row's exitCode column by name.
    QTEST(host.exitCode(), "exitCode");
    QFETCH(QString, message);
    // A substring check, so only the distinctive part of each message is pinned. The whole of
    // stderr is printed when it fails.
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(!err.contains(u"XDG_RUNTIME_DIR"_s), qPrintable(err));
    // This only applies when a password was set. For "wrong password" it proves that "not-it" does
    // not show up in the error text.
    if (!password.isEmpty())
        QVERIFY(!err.contains(password));
}

namespace {

// A result of -1 with empty texts means the child did not finish in time. That fails both the exit
// 0 and the exit 2 comparisons.
struct Run
{
    int exitCode;
    QString out, err;
};

// Unlike failures(), this neither sets nor clears the secret variables; it only adds the module
// path. stdout and stderr come back separately, so callers can check which stream a text went to.
Run runHost(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    // On a timeout the streams are not read. The -1 alone tells the caller.
    if (!host.waitForFinished(30000))
        return {-1, {}, {}};
    return {host.exitCode(), QString::fromLocal8Bit(host.readAllStandardOutput()),
            QString::fromLocal8Bit(host.readAllStandardError())};
}

} // namespace

// expected lists substrings that must appear on stdout; absent lists substrings that must not
// appear there. Both lists are checked with contains, so each entry only needs to be distinctive.
void TestHostProgram::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // What a person needs before a first run: the secrets' variables, both kinds of server
    // and how numbers are written.
    const QStringList secrets = {u"PREEMBARQUE_PASSWORD "_s, u"PREEMBARQUE_ROLE_PASSWORD"_s};
    // The three texts cover the service password variable and both server forms (an Oracle
    // connection identifier and sqlite: with a path).
    const QStringList server = {u"PREEMBARQUE_SERVICE_PASSWORD"_s, u"identificador de conexão Oracle"_s,
                                u"sqlite:CAMINHO"_s};
    const QStringList numbers = {u"LC_NUMERIC"_s, u"(C ou POSIX) valem os do Brasil"_s};
    const QStringList module = {u"PREEMBARQUE_MODULE"_s, u"--module CAMINHO"_s};
    // module is kept apart from conventions because demo-db must leave it out while view must
    // include it.
    const QStringList conventions = secrets + server + numbers;
    // The top-level help must carry every convention, the module settings, the usage line, two
    // command lines, the pointer to each command's own help and the global --verbose.
    QTest::addRow("--help") << QStringList{u"--help"_s}
                            << conventions + module
                                   + QStringList{u"uso: preembarque COMANDO"_s, u"preembarque report "_s,
                                                 u"preembarque search-multi "_s, u"COMANDO --help"_s, u"--verbose"_s}
                            << QStringList();
    // -h is checked only for the general usage line; the other texts are already pinned by --help.
    QTest::addRow("-h") << QStringList{u"-h"_s} << QStringList{u"uso: preembarque COMANDO"_s} << QStringList();
    QTest::addRow("report --help")
        << QStringList{u"report"_s, u"--help"_s}
        << conventions + module
               + QStringList{u"uso: preembarque report --server"_s, u"--printer [FILA]"_s, u"--order N"_s,
                             u"-h, --help"_s, u"--version"_s, u"--verbose"_s}
        << QStringList();
    // -h after an incomplete option set still prints help and exits 0. helpAndVersion also
    // requires stderr to be empty, so --server x is not reported as an error here.
    QTest::addRow("report -h among other options")
        << QStringList{u"report"_s, u"--server"_s, u"x"_s, u"-h"_s} << QStringList{u"uso: preembarque report"_s}
        << QStringList();
    // show's help needs every convention. Nothing is listed as absent, so mentioning the module is
    // allowed either way.
    QTest::addRow("show --help") << QStringList{u"show"_s, u"--help"_s}
                                 << conventions + QStringList{u"--non-modal"_s, u"--company N"_s} << QStringList();
    // search's help lists the secrets and servers but not the number conventions.
    QTest::addRow("search --help") << QStringList{u"search"_s, u"--help"_s}
                                   << secrets + server + QStringList{u"--single"_s, u"--order COLUNA"_s, u"3 Contendo"_s}
                                   << QStringList();
    QTest::addRow("search-multi --help") << QStringList{u"search-multi"_s, u"--help"_s}
                                         << QStringList{u"--multi"_s, u"--active-column NOME"_s} << QStringList();
    QTest::addRow("lookup --help") << QStringList{u"lookup"_s, u"--help"_s} << QStringList{u"--packet N"_s}
                                   << QStringList();
    // Each command's help says only what applies to it: demo-db reads the two passwords it
    // stores and loads no module; view opens a file and connects to nothing.
    QTest::addRow("demo-db --help") << QStringList{u"demo-db"_s, u"--help"_s}
                                    << secrets + QStringList{u"CAMINHO"_s, u"--scale N"_s, u"--seed S"_s}
                                    << server + module + numbers;
    // view's help must name the module and its file argument, and must say nothing about passwords
    // or servers.
    QTest::addRow("view --help") << QStringList{u"view"_s, u"--help"_s} << module + QStringList{u"ARQUIVO"_s}
                                 << secrets + server;
    // A real module path given with --module before the command still lets report print its own
    // usage.
    QTest::addRow("--module before the command")
        << QStringList{u"--module"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH), u"report"_s, u"--help"_s}
        << QStringList{u"uso: preembarque report --server"_s} << QStringList();
    // Only the "preembarque 1." prefix is pinned, so any version starting with 1 passes.
    QTest::addRow("--version") << QStringList{u"--version"_s} << QStringList{u"preembarque 1."_s} << QStringList();
    QTest::addRow("report --version") << QStringList{u"report"_s, u"--version"_s} << QStringList{u"preembarque 1."_s}
                                      << QStringList();
}

// Help and version must succeed silently on stderr. Each failure message names the text and prints
// all of stdout.
void TestHostProgram::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    const Run run = runHost(args);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    for (const QString &text : expected)
        QVERIFY2(run.out.contains(text), qPrintable(text + u" missing from:\n"_s + run.out));
    for (const QString &text : absent)
        QVERIFY2(!run.out.contains(text), qPrintable(text + u" does not apply here:\n"_s + run.out));
}

// firstLine must equal the first stderr line exactly. usage only has to start the second line.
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
    // report given only --server names all five required options in one line, not just the first
    // one missing.
    QTest::addRow("required option missing")
        << QStringList{u"report"_s, u"--server"_s, u"sqlite:x.db"_s}
        << u"preembarque: --server, --user, --company, --date e --destination são obrigatórios"_s
        << u"uso: preembarque report "_s;
    // An unknown word starting with "--" and standing where the command goes is reported as an
    // unknown command.
    QTest::addRow("unknown command") << QStringList{u"--frob"_s} << u"preembarque: comando desconhecido: --frob"_s
                                     << u"uso: preembarque COMANDO"_s;
    QTest::addRow("no command") << QStringList() << u"preembarque: nenhum comando informado"_s
                                << u"uso: preembarque COMANDO"_s;
    // --verbose is consumed as a global option, which leaves no command. The result matches an
    // empty command line.
    QTest::addRow("global option alone") << QStringList{u"--verbose"_s} << u"preembarque: nenhum comando informado"_s
                                         << u"uso: preembarque COMANDO"_s;
    // A page list that is none is refused before anything connects: this server does not exist.
    const QStringList printing{u"report"_s, u"--server"_s, u"sqlite:/nonexistent/plant.db"_s, u"--user"_s, u"ana"_s,
                               u"--company"_s, u"1"_s, u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s,
                               u"--printer"_s, u"--pages"_s};
    // printing ends with --pages, so each row adds only the page list. The server path does not
    // exist, so exit 2 shows the list was refused before any connection was tried.
    QTest::addRow("pages not numbers")
        << printing + QStringList{u"abc"_s}
        << u"preembarque: --pages precisa de uma lista de páginas como 1-3,5 (números a partir de 1, cada "
           u"intervalo do menor ao maior), não \"abc\""_s
        << u"uso: preembarque report "_s;
    // "3-1" is well formed but runs from high to low, and gets the same message as a list that is
    // not numbers.
    QTest::addRow("backwards page range") << printing + QStringList{u"3-1"_s}
                                          << u"preembarque: --pages precisa de uma lista de páginas como 1-3,5 "
                                             u"(números a partir de 1, cada intervalo do menor ao maior), não \"3-1\""_s
                                          << u"uso: preembarque report "_s;
    // Nobody could log in with a name that holds a line break.
    QTest::addRow("demo-db user with a line break")
        << QStringList{u"demo-db"_s, u"/nonexistent/x.db"_s, u"--user"_s, u"ana\nmaria"_s}
        << u"preembarque: --user não pode conter caracteres de controle (quebras de linha, tabulações)"_s
        << u"uso: preembarque demo-db "_s;
    // A tab is refused with the same message as a line break.
    QTest::addRow("demo-db user with a tab")
        << QStringList{u"demo-db"_s, u"/nonexistent/x.db"_s, u"--user"_s, u"ana\tmaria"_s}
        << u"preembarque: --user não pode conter caracteres de controle (quebras de linha, tabulações)"_s
        << u"uso: preembarque demo-db "_s;
}

// A usage error must give exit 2, nothing on stdout, the error line, then the usage starting on
// the next line. Counting "uso: " and "preembarque: " once each means neither the error nor the
// usage is printed twice. The usage line "uso: preembarque report " has no colon after
// preembarque, so it does not add to the second count.
void TestHostProgram::argumentErrorPrintsOneLineAndTheUsageOnce()
{
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    QFETCH(QString, usage);
    const Run run = runHost(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    // lines.value(1) below gives an empty string when stderr holds a single line, so startsWith
    // fails instead of reading out of range.
    const QStringList lines = run.err.split(u'\n');
    QCOMPARE(lines.first(), firstLine);
    QVERIFY2(lines.value(1).startsWith(usage), qPrintable(run.err));
    QCOMPARE(run.err.count(u"uso: "_s), 1);
    QCOMPARE(run.err.count(u"preembarque: "_s), 1);
}

// A started display is reused. Without Xvfb on PATH this returns empty, and the callers skip.
QString TestHostProgram::display()
{
    if (!m_display.isEmpty() || QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
        return m_display;
    // Xvfb picks a free display and writes its number to this pipe once it accepts clients.
    int fds[2];
    // If no pipe can be made there is no way to learn the display number, so no display is used.
    if (pipe(fds) != 0)
        return {};
    // This runs in the child before Xvfb is executed. It closes the read end and clears
    // close-on-exec on the write end, so Xvfb inherits the descriptor whose number -displayfd
    // names. Without clearing the flag, exec would close it and Xvfb could not report.
    m_xvfb.setChildProcessModifier([fds] { ::close(fds[0]); ::fcntl(fds[1], F_SETFD, 0); });
    // -nolisten tcp keeps the server local. -noreset keeps it from resetting when its last client
    // disconnects between tests.
    m_xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, QString::number(fds[1]), u"-screen"_s, u"0"_s, u"1024x768x24"_s,
                             u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
    ::close(fds[1]);
    QByteArray number;
    char c;
    // The read blocks until Xvfb writes its number and a newline, for example "99\n", which gives
    // ":99". The parent closed its write end just before this, so if Xvfb exits without writing,
    // read returns 0 and the loop ends with nothing.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(fds[0]);
    // An empty number leaves m_display empty, so both display tests skip.
    if (!number.isEmpty())
        m_display = u":"_s + QString::fromLatin1(number);
    return m_display;
}

// DISPLAY points at the Xvfb server. QT_QPA_PLATFORM and WAYLAND_DISPLAY are removed so the
// platform is chosen from DISPLAY alone. DBUS_SESSION_BUS_ADDRESS is removed so the child has no
// session bus, which is the condition secretsReachNoChildProcess relies on.
QProcessEnvironment TestHostProgram::displayEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    env.insert(u"DISPLAY"_s, display());
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    return env;
}

void TestHostProgram::cleanupTestCase()
{
    // Xvfb runs only if display() started it. terminate sends SIGTERM, and the wait gives it up to
    // ten seconds.
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(10000);
    }
}

// With a display and no session bus, Qt's platform plugin starts the bus helper
// (dbus-launch) with the program's environment; a stand-in records what it was given.
void TestHostProgram::secretsReachNoChildProcess()
{
    if (display().isEmpty())
        QSKIP("Xvfb cannot run here");
    // The helper goes in m_dir/bin, and its record in m_dir, so both are removed with the
    // temporary folder.
    const QString bin = m_dir.filePath(u"bin"_s);
    const QString seen = m_dir.filePath(u"dbus-launch.env"_s);
    QVERIFY(QDir().mkpath(bin));
    QFile helper(bin + u"/dbus-launch"_s);
    QVERIFY(helper.open(QIODevice::WriteOnly));
    // The script writes its whole environment to the record file, then exits 1. The path is quoted
    // in single quotes so spaces in the temporary path survive the shell.
    helper.write("#!/bin/sh\nenv > '" + QFile::encodeName(seen) + "'\nexit 1\n");
    helper.close();
    // Owner read, write and execute only; without the execute bit the shell script could not be
    // started through PATH.
    QVERIFY(helper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QProcessEnvironment env = displayEnvironment();
    // bin is put first on PATH, so this dbus-launch is found before any installed one.
    env.insert(u"PATH"_s, bin + u":"_s + env.value(u"PATH"_s));
    // Three secrets with distinct values. The check below searches the record for both the names
    // and the values.
    env.insert(u"PREEMBARQUE_PASSWORD"_s, u"pw-ana"_s);
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, u"HOSTROLE0123456789ABCDEFGHIJK"_s);
    env.insert(u"PREEMBARQUE_SERVICE_PASSWORD"_s, u"servico-7"_s);
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH),
               {u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s, u"ana"_s, u"--company"_s, u"1"_s,
                u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"1"_s, u"--json"_s,
                m_dir.filePath(u"secrets.json"_s)});
    // The window toolkit can take longer to start than the non-window runs, so the wait is 60
    // seconds.
    QVERIFY(host.waitForFinished(60000));
    // The plant file has no company rows: the run fails after the window toolkit started,
    // which is all this needs.
    QVERIFY(host.exitStatus() == QProcess::NormalExit);
    // If there is no record file, the helper was never started. The test skips, because nothing
    // could be checked.
    QFile record(seen);
    if (!record.open(QIODevice::ReadOnly))
        QSKIP("Qt started no session bus helper on this system");
    const QByteArray environment = record.readAll();
    // DISPLAY= in the record proves it holds the environment the helper was given, so the absence
    // of the secrets below means something.
    QVERIFY(environment.contains("DISPLAY="));
    // "HOSTROLE" is a prefix of the role password, so any part of it that reached the helper is
    // caught.
    for (const QByteArray &secret : {"PREEMBARQUE_PASSWORD"_ba, "PREEMBARQUE_ROLE_PASSWORD"_ba,
                                     "PREEMBARQUE_SERVICE_PASSWORD"_ba, "pw-ana"_ba, "HOSTROLE"_ba, "servico-7"_ba})
        QVERIFY2(!environment.contains(secret), environment.constData());
}

// Started from a desktop menu, nobody reads the terminal: the failure before the window
// opens is shown in a box as well. The box is seen on the display, then the program ended.
void TestHostProgram::windowCommandFailureShowsAMessageBox()
{
    // xwininfo is the only way used here to see the box, so without it the test cannot tell a box
    // from an early exit.
    if (display().isEmpty() || QStandardPaths::findExecutable(u"xwininfo"_s).isEmpty())
        QSKIP("Xvfb or xwininfo is missing here");
    QProcessEnvironment env = displayEnvironment();
    // A wrong password makes show fail at login, before its window opens, which is the failure the
    // box must report.
    env.insert(u"PREEMBARQUE_PASSWORD"_s, u"not-it"_s);
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, u"HOSTROLE0123456789ABCDEFGHIJK"_s);
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH),
               {u"show"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s, u"ana"_s});
    // xwininfo prints the whole window tree of m_display's root, including window names. A box
    // titled with the expected text shows up in that output.
    const auto windows = [this] {
        QProcess list;
        list.start(u"xwininfo"_s, {u"-display"_s, m_display, u"-root"_s, u"-tree"_s});
        list.waitForFinished(10000);
        return QString::fromUtf8(list.readAllStandardOutput());
    };
    // The wait ends when the box's text shows up or when the host has ended, whichever comes
    // first, with 60 seconds at most.
    QTRY_VERIFY_WITH_TIMEOUT(windows().contains(u"Não foi possível abrir a janela"_s)
                                 || host.state() == QProcess::NotRunning,
                             60000);
    // The state is read right after the wait. A host still running means the wait ended on the
    // box, because the box holds the program open until someone closes it.
    const bool boxShown = host.state() != QProcess::NotRunning;
    // Nobody answers the box, so the host is ended here before its stderr is read.
    host.terminate();
    host.waitForFinished(10000);
    const QString err = QString::fromLocal8Bit(host.readAllStandardError());
    QVERIFY2(boxShown, qPrintable(err));
    // The box comes in addition to the terminal message: the login error code must still be on
    // stderr.
    QVERIFY2(err.contains(u"ORA-01017"_s), qPrintable(err));
}

// The test process needs no GUI of its own; every window belongs to a child process on the virtual
// display.
QTEST_GUILESS_MAIN(TestHostProgram)
#include "tst_hostprogram.moc"
