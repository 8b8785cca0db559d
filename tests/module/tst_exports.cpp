// The exports called in-process, as a host with its own QApplication calls them: the
// lifecycle, DBSyncXE's reconnects and session set-up, the report window, and the
// failure messages. The functions run in declaration order and share one lifecycle.
#include "module/preembarque.h"

#include "data/query.h"
#include "framework/messagedialog.h"
#include "module/exibir.h"
#include "module/moduleruntime.h"
#include "module/reportformfactory.h"
#include "plantdb/plantsession.h"
#include "search/tf_pesquisaglobal7.h"
#include "search/tf_pesquisaglobal7report.h"
#include "session/sessionqueries.h"
#include "session/tglobal_library.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <limits>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Both databases use this role password; init puts it into the environment before each function.
const QByteArray RolePassword = "TESTROLE0123456789ABCDEFGHIJK";

// Returns the message of the last failed call, as the calling thread reads it.
QString lastError()
{
    return QString::fromLocal8Bit(PreEmbarqueLastError());
}

} // namespace

// Later functions rely on the connections, forms and exits that earlier ones leave behind, so none
// can run alone.
class TestExports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void nothingExistsBeforeTheFirstCall();
    void callFromAnotherThreadThanTheApplicationsIsRefused();
    void setEmpresaBeforeDbSyncFails();
    void failedConnects_data();
    void failedConnects();
    void firstCallStartsTheModule();
    void blockConnectsWithTrimmedValues();
    void reconnectToAnotherDatabaseRunsFreshSetup();
    void setEmpresaThenReconnectRestoresDefaultCompany();
    void callFromAnotherThreadThanTheOwnerIsRefused();
    void setEmpresaRefusesWhatIsNoCompanyCode_data();
    void setEmpresaRefusesWhatIsNoCompanyCode();
    void rejectedRoleFailsTheCall();
    void secretsLeaveTheEnvironmentAndStayKept();
    void defaultCompanyThatIsNoCodeKeepsTheSession_data();
    void defaultCompanyThatIsNoCodeKeepsTheSession();
    void modalReportReturnsAfterCloseAndFreesForm();
    void clockWarningKeepsFormClosed();
    void nonModalFormsStayOpen();
    void reportFailsWhenClockCannotBeRead();
    void libExitFreesInOrderOnce();
    void callAfterLibExitStartsAfresh();

private:
    // Builds the connection block for db with the given company and password; the user is bia for
    // m_db2 and ana otherwise. For m_db1 with the defaults: SERVER NAME=sqlite:<path>, USER
    // NAME=ana, PASSWORD=pw-ana, DEFAULT COMPANY=12, each line ending in CRLF.
    QByteArray block(const QString &db, const QString &company = u"12"_s,
                     const QString &password = u"pw-ana"_s) const;

    QTemporaryDir m_dir;
    QString m_db1;
    QString m_db2;
    // The non-modal report form left open by nonModalFormsStayOpen, watched through LibExit and
    // the fresh start after it.
    QPointer<QWidget> m_nonModalForm;
};

void TestExports::initTestCase()
{
    m_db1 = m_dir.filePath(u"one.db"_s);
    m_db2 = m_dir.filePath(u"two.db"_s);
    // Each database has its own user and password but the same role password, so one environment
    // value serves both.
    plantdb::createPlantDatabase(m_db1, u"ana"_s, u"pw-ana"_s, QString::fromLatin1(RolePassword), {},
                                 plantdb::HashCost::TestMinimum);
    plantdb::createPlantDatabase(m_db2, u"bia"_s, u"pw-bia"_s, QString::fromLatin1(RolePassword), {},
                                 plantdb::HashCost::TestMinimum);
}

void TestExports::init()
{
    // Set again before each function because a successful DBSyncXE takes it out of the
    // environment.
    qputenv("PREEMBARQUE_ROLE_PASSWORD", RolePassword);
}

QByteArray TestExports::block(const QString &db, const QString &company, const QString &password) const
{
    const QString user = db == m_db2 ? u"bia"_s : u"ana"_s;
    return (u"SERVER NAME=sqlite:"_s + db + u"\r\nUSER NAME="_s + user + u"\r\nPASSWORD="_s
            + password + u"\r\nDEFAULT COMPANY="_s + company + u"\r\n"_s)
        .toLocal8Bit();
}

void TestExports::nothingExistsBeforeTheFirstCall()
{
    // Before any export is called, the module has made nothing and no error is recorded.
    QCOMPARE(ModuleRuntime::instance().state(), ModuleRuntime::State::NotStarted);
    QVERIFY(!Global_Library);
    QVERIFY(!F_PesquisaGlobal7);
    QVERIFY(!F_PesquisaGlobal7Report);
    QCOMPARE(PreEmbarqueLastError(), "");
}

namespace {

// Runs `call` on a thread of its own; returns its result and the message that thread reads.
std::pair<int, QString> onAnotherThread(const std::function<int()> &call)
{
    std::pair<int, QString> result;
    std::thread thread([&] {
        result.first = call();
        // Read on the worker thread: the message belongs to the thread that failed, as the empty
        // main-thread message checked by the caller shows.
        result.second = QString::fromLocal8Bit(PreEmbarqueLastError());
    });
    thread.join();
    return result;
}

} // namespace

// The host's QApplication lives on this thread: a first call from another one cannot own
// the module, and leaves it as it was for this thread's first call.
void TestExports::callFromAnotherThreadThanTheApplicationsIsRefused()
{
    const auto [status, message] = onAnotherThread([] { return SetEmpresa(1); });
    QCOMPARE(status, 1);
    QVERIFY2(message.startsWith(u"SetEmpresa só pode ser chamada pela thread do objeto de aplicação"_s),
             qPrintable(message));
    // The refused call started nothing, so the main thread's next call is still its first.
    QCOMPARE(ModuleRuntime::instance().state(), ModuleRuntime::State::NotStarted);
    QCOMPARE(PreEmbarqueLastError(), "");
}

void TestExports::setEmpresaBeforeDbSyncFails()
{
    // The first call from the owning thread starts the module yet fails, because no connect has
    // happened. The report export fails the same way.
    QVERIFY(SetEmpresa(3) != 0);
    QVERIFY2(lastError().contains(u"DBSyncXE ainda não foi chamado"_s), qPrintable(lastError()));
    QVERIFY(Ex_F_RControlePreEmbarqueV2(nullptr, 1) != 0);
    QVERIFY(lastError().contains(u"DBSyncXE ainda não foi chamado"_s));
    // Global_Library exists now, created by the refused call, but its connection was never opened.
    QVERIFY(!Global_Library->DBXConnection.isOpen());
}

void TestExports::failedConnects_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("nullPointer");
    QTest::addColumn<QString>("message");
    // Rows: a null pointer, an empty block, lines without '=', a database file that does not
    // exist, a wrong password, and a blank between key and '='.
    QTest::addRow("null block") << QByteArray() << true << QString();
    QTest::addRow("empty block") << QByteArray("") << false << QString();
    QTest::addRow("no = anywhere") << QByteArray("SERVER NAME\r\nUSER NAME\r\n") << false << QString();
    QTest::addRow("missing database") << block(m_dir.filePath(u"nowhere.db"_s)) << false << u"nowhere.db"_s;
    QTest::addRow("wrong password") << block(m_db1, u"12"_s, u"wrong"_s) << false << u"ORA-01017"_s;
    QTest::addRow("blank in key") << QByteArray("SERVER NAME =sqlite:/x\r\n") << false << QString();
}

void TestExports::failedConnects()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, nullPointer);
    QFETCH(QString, message);
    QVERIFY(DBSyncXE(nullptr, nullptr, nullPointer ? nullptr : block.constData()) != 0);
    QVERIFY(!lastError().isEmpty());
    if (!message.isEmpty())
        QVERIFY2(lastError().contains(message), qPrintable(lastError()));
    // No failure message may repeat the password given in the block.
    QVERIFY(!lastError().contains(u"wrong"_s));
    QVERIFY(!Global_Library->DBXConnection.isOpen());
}

void TestExports::firstCallStartsTheModule()
{
    QCOMPARE(ModuleRuntime::instance().state(), ModuleRuntime::State::Started);
    QWidget *window = ModuleRuntime::instance().applicationWindow();
    // A hidden window parents the module's global objects. The test's QApplication belongs to the
    // host side, so the module does not own it.
    QVERIFY(window && !window->isVisible());
    QCOMPARE(Global_Library->parent(), window);
    QCOMPARE(F_PesquisaGlobal7->parentWidget(), window);
    QCOMPARE(F_PesquisaGlobal7Report->parentWidget(), window);
    QVERIFY(!F_PesquisaGlobal7->isVisible());
    QVERIFY(!ModuleRuntime::instance().ownsApplication());
}

void TestExports::blockConnectsWithTrimmedValues()
{
    // Lower-case keys, LF line ends and blanks around values are accepted. With no DEFAULT COMPANY
    // line, the company is 0.
    const QByteArray text = "server name=  sqlite:" + m_db1.toLocal8Bit()
                            + " \nuser name= ana\npassword=pw-ana \n";
    QCOMPARE(DBSyncXE(nullptr, nullptr, text.constData()), 0);
    QVERIFY(Global_Library->DBXConnection.isOpen());
    QCOMPARE(defaultCompany(), 0);
}

void TestExports::reconnectToAnotherDatabaseRunsFreshSetup()
{
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    QCOMPARE(SetEmpresa(5), 0);
    QCOMPARE(defaultCompany(), 5);
    // Reconnecting to the other database takes the company from the new block, 7, not the 5 set
    // before, and the session's user becomes BIA.
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db2, u"7"_s, u"pw-bia"_s).constData()), 0);
    QCOMPARE(defaultCompany(), 7);
    Query user(&Global_Library->DBXConnection);
    user.setSql(u"select kerva_user()"_s);
    user.open();
    QCOMPARE(user.value(0).toString(), u"BIA"_s);
}

void TestExports::setEmpresaThenReconnectRestoresDefaultCompany()
{
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    QCOMPARE(SetEmpresa(44), 0);
    QCOMPARE(defaultCompany(), 44);
    // A new DBSyncXE to the same database replaces the company set by SetEmpresa, 44, with the
    // block's 12.
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    QCOMPARE(defaultCompany(), 12);
}

// Once this thread owns the module, another thread's calls do nothing, LibExit included.
void TestExports::callFromAnotherThreadThanTheOwnerIsRefused()
{
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    const auto [status, message] = onAnotherThread([] { return LibExit(); });
    QCOMPARE(status, 1);
    QCOMPARE(message, u"LibExit só pode ser chamada pela thread que iniciou o módulo (a primeira a chamá-lo "
                      u"depois de carregado ou de LibExit)."_s);
    // The refused LibExit left the connection open, and the owner thread can still call.
    QVERIFY(Global_Library && Global_Library->DBXConnection.isOpen());
    QCOMPARE(SetEmpresa(3), 0);
}

// A company code is a finite whole number of the company column's range; anything else
// fails with the value as the host passed it and leaves the session's company as it was.
void TestExports::setEmpresaRefusesWhatIsNoCompanyCode_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("shown");
    // The shown column is the value as the message prints it: 1e300 as "1e+300", 2.5 as "2.5", -5
    // as "-5".
    QTest::addRow("NaN") << std::numeric_limits<double>::quiet_NaN() << u"nan"_s;
    QTest::addRow("infinity") << std::numeric_limits<double>::infinity() << u"inf"_s;
    QTest::addRow("minus infinity") << -std::numeric_limits<double>::infinity() << u"-inf"_s;
    QTest::addRow("1e300") << 1e300 << u"1e+300"_s;
    QTest::addRow("negative") << -5.0 << u"-5"_s;
    QTest::addRow("fraction") << 2.5 << u"2.5"_s;
    // 10000 is one past the 0 to 9999 range the message names.
    QTest::addRow("beyond the column") << 10000.0 << u"10000"_s;
}

void TestExports::setEmpresaRefusesWhatIsNoCompanyCode()
{
    QFETCH(double, code);
    QFETCH(QString, shown);
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    // The company is set to 44 first, so finding it unchanged after the failure proves the refusal
    // left it alone.
    QCOMPARE(SetEmpresa(44), 0);
    QCOMPARE(SetEmpresa(code), 1);
    QCOMPARE(lastError(), u"Empresa inválida: %1 (use um número inteiro de 0 a 9999)."_s.arg(shown));
    QCOMPARE(defaultCompany(), 44);
}

void TestExports::rejectedRoleFailsTheCall()
{
    // A wrong role password fails the connect with ORA-01979 and must not appear in the message.
    // init restores the right value for later functions.
    qputenv("PREEMBARQUE_ROLE_PASSWORD", "NOTTHEROLE123");
    QVERIFY(DBSyncXE(nullptr, nullptr, block(m_db1).constData()) != 0);
    QVERIFY2(lastError().contains(u"ORA-01979"_s), qPrintable(lastError()));
    QVERIFY(!lastError().contains(u"NOTTHEROLE123"_s));

    // The module keeps what it took from the environment; a process that never had the
    // variable fails naming it (tst_hostprogram).
}

// The role and service passwords leave the environment when the module takes them, so no
// child process inherits them, and every later connect still has them.
void TestExports::secretsLeaveTheEnvironmentAndStayKept()
{
    // The service password is set only here; the module keeps it along with the role password.
    qputenv("PREEMBARQUE_SERVICE_PASSWORD", "servico-secreto-42");
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    QVERIFY(!qEnvironmentVariableIsSet("PREEMBARQUE_ROLE_PASSWORD"));
    QVERIFY(!qEnvironmentVariableIsSet("PREEMBARQUE_SERVICE_PASSWORD"));
    QProcess child;
    child.start(u"/bin/sh"_s, {u"-c"_s, u"env"_s});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray environment = child.readAllStandardOutput();
    QVERIFY(environment.contains("PATH="));
    QVERIFY(!environment.contains("PREEMBARQUE_ROLE_PASSWORD"));
    QVERIFY(!environment.contains(RolePassword));
    QVERIFY(!environment.contains("servico-secreto-42"));
    // Both variables are gone, yet a second connect succeeds, so the module works from the values
    // it kept.
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
}

// A company code that is a number but no code would start the session with a company
// nobody chose: the block is refused before the open session is touched.
void TestExports::defaultCompanyThatIsNoCodeKeepsTheSession_data()
{
    QTest::addColumn<QString>("company");
    QTest::addRow("NaN") << u"NaN"_s;
    // 1e999 overflows to infinity. Each row is refused, and the message quotes the text exactly as
    // the block gave it.
    QTest::addRow("1e999") << u"1e999"_s;
    QTest::addRow("-7") << u"-7"_s;
    QTest::addRow("1,5") << u"1,5"_s;
}

void TestExports::defaultCompanyThatIsNoCodeKeepsTheSession()
{
    QFETCH(QString, company);
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    // The refused block is for another database, yet the db1 session stays open with company 12:
    // the check runs before the session is touched.
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db2, company, u"pw-bia"_s).constData()), 1);
    QCOMPARE(lastError(), u"Empresa inválida: %1 (use um número inteiro de 0 a 9999). O valor veio de "
                          u"DEFAULT COMPANY, no bloco de conexão."_s.arg(company));
    QVERIFY(Global_Library->DBXConnection.isOpen());
    QCOMPARE(defaultCompany(), 12);
}

void TestExports::modalReportReturnsAfterCloseAndFreesForm()
{
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db1).constData()), 0);
    QString caption;
    // Mode 1 opens the report modal. The timer reads the modal window's title and closes it, which
    // lets the export return.
    QTimer::singleShot(100, this, [&caption] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            caption = modal->windowTitle();
            modal->close();
        }
    });
    QCOMPARE(Ex_F_RControlePreEmbarqueV2(nullptr, 1), 0);
    QCOMPARE(caption, u"R213 - Relatório Controle Pré Embarque"_s);
    // After a modal show the form is freed: the global pointer is null, and no child with its name
    // is left under the application window.
    QVERIFY(F_RControlePreEmbarqueV2.isNull());
    QVERIFY(ModuleRuntime::instance().applicationWindow()->findChildren<QWidget *>(
        u"F_RControlePreEmbarqueV2"_s).isEmpty());
}

void TestExports::clockWarningKeepsFormClosed()
{
    QStringList messages;
    ExibirHooks saved = ExibirHooks::current();
    // The local clock runs four hours ahead, beyond the 0.125 day limit. The handler catches the
    // warning instead of showing it.
    ExibirHooks::current().localClock = [] { return QDateTime::currentDateTime().addSecs(4 * 3600); };
    const auto savedHandler = MessageDialog::setHandler(
        [&messages](QWidget *, QMessageBox::Icon, const QString &text) { messages << text; });
    // Only modal shows warn, so mode 200 is taken as modal, like 1. The result is still 0: the
    // warning is not a failure.
    const int result = Ex_F_RControlePreEmbarqueV2(nullptr, 200);
    // Hooks and handler are restored before the checks, so a failed check cannot leave them in
    // place for later functions.
    ExibirHooks::current() = saved;
    MessageDialog::setHandler(savedHandler);
    QCOMPARE(result, 0);
    QCOMPARE(messages, QStringList{ClockMismatchWarning});
    QVERIFY(F_RControlePreEmbarqueV2.isNull());
}

void TestExports::nonModalFormsStayOpen()
{
    // With mode 0, each call makes a new form and leaves the earlier one open.
    QCOMPARE(Ex_F_RControlePreEmbarqueV2(nullptr, 0), 0);
    QPointer<QWidget> first = F_RControlePreEmbarqueV2;
    QCOMPARE(Ex_F_RControlePreEmbarqueV2(nullptr, 0), 0);
    QVERIFY(first && first->isVisible());
    QVERIFY(F_RControlePreEmbarqueV2 && F_RControlePreEmbarqueV2 != first);
    QVERIFY(F_RControlePreEmbarqueV2->isVisible());
    first->close();
    // Closing only hides the form, so the QPointer still holds it.
    QVERIFY(first);  // closing only hides it
    // Kept for libExitFreesInOrderOnce and callAfterLibExitStartsAfresh.
    m_nonModalForm = F_RControlePreEmbarqueV2;
}

void TestExports::reportFailsWhenClockCannotBeRead()
{
    // Counted first because the non-modal forms from earlier functions are still children of the
    // window.
    const auto before = ModuleRuntime::instance().applicationWindow()->findChildren<QWidget *>(
        u"F_RControlePreEmbarqueV2"_s).size();
    // The failed connect leaves no usable session. The report's clock read then fails with the
    // connect's message naming gone.db, and no new form is left behind.
    QVERIFY(DBSyncXE(nullptr, nullptr, block(m_dir.filePath(u"gone.db"_s)).constData()) != 0);
    QVERIFY(Ex_F_RControlePreEmbarqueV2(nullptr, 1) != 0);
    QVERIFY2(lastError().contains(u"gone.db"_s), qPrintable(lastError()));
    QCOMPARE(ModuleRuntime::instance().applicationWindow()->findChildren<QWidget *>(
        u"F_RControlePreEmbarqueV2"_s).size(), before);
}

void TestExports::libExitFreesInOrderOnce()
{
    QStringList order;
    for (QObject *object : {static_cast<QObject *>(Global_Library), static_cast<QObject *>(F_PesquisaGlobal7),
                            static_cast<QObject *>(F_PesquisaGlobal7Report)}) {
        // Each name is taken now, while the object is still whole.
        connect(object, &QObject::destroyed, this, [&order, name = object->objectName()] { order << name; });
    }
    QCOMPARE(LibExit(), 0);
    // Both forms are freed before Global_Library.
    QCOMPARE(order, (QStringList{u"F_PesquisaGlobal7"_s, u"F_PesquisaGlobal7Report"_s, u"Global_Library"_s}));
    QVERIFY(!Global_Library && !F_PesquisaGlobal7 && !F_PesquisaGlobal7Report);
    // The host owns the application object: a non-modal form lives on with it.
    QVERIFY(m_nonModalForm && m_nonModalForm->isVisible());
    // A second LibExit finds nothing to free and still returns 0.
    QCOMPARE(LibExit(), 0);
}

// Only unloading may follow LibExit, and the library stays mapped after it: a call after
// LibExit comes from a host that loaded the module again, and starts it as a first load.
void TestExports::callAfterLibExitStartsAfresh()
{
    // The first call after LibExit starts the module again as on a first load. It recreates the
    // global objects and fails only because no connect has been made.
    QVERIFY(SetEmpresa(1) != 0);
    QVERIFY2(lastError().contains(u"DBSyncXE ainda não foi chamado"_s), qPrintable(lastError()));
    QCOMPARE(ModuleRuntime::instance().state(), ModuleRuntime::State::Started);
    QVERIFY(Global_Library && F_PesquisaGlobal7 && F_PesquisaGlobal7Report);
    // What unloading would have released went with the fresh start.
    QVERIFY(!m_nonModalForm);
    // The fresh module connects as usual, and the final LibExit leaves nothing behind.
    QCOMPARE(DBSyncXE(nullptr, nullptr, block(m_db2, u"7"_s, u"pw-bia"_s).constData()), 0);
    QCOMPARE(defaultCompany(), 7);
    QCOMPARE(LibExit(), 0);
    QVERIFY(!Global_Library);
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
