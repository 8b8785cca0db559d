// The global data module on a real plant database: session set-up, company switch,
// offline mode, the thread connection and the two session queries.
#include "session/tglobal_library.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/query.h"
#include "plantdb/plantsession.h"
#include "session/sessionqueries.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Handed to the library through the environment in init, and must match the one stored when the
// database is created.
const QString RolePassword = u"TESTROLE0123456789ABCDEFGHIJK"_s;
const QString UserPassword = u"secret-for-tests"_s;

// Runs one query and returns the first column of its first row. The tests use it to read session
// state directly.
QVariant scalar(Connection &connection, const QString &sql)
{
    Query query(&connection);
    query.setSql(sql);
    query.open();
    return query.value(0);
}

} // namespace

class TestGlobalLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void companyFromParam_data();
    void companyFromParam();
    void setupSetsDefaultCompany_data();
    void setupSetsDefaultCompany();
    void statementOnClosedConnectionRunsSetupFirst();
    void setEmpresaLastsUntilReconnect();
    void rejectedRoleStopsSetup();
    void rolePasswordSetting_data();
    void rolePasswordSetting();
    void offlineSkipsSetup();
    void threadConnectionOnlineCopiesMainAndOpens();
    void threadConnectionOfflineParameters();
    void serverClockIsNow();

private:
    void connectMain(TGlobal_Library &library, const QString &company = QString());

    // Holds the plant database, which is created once for all tests.
    QTemporaryDir m_dir;
    QString m_db;
};

void TestGlobalLibrary::initTestCase()
{
    m_db = m_dir.filePath(u"plant.db"_s);
    // Uses the test hash cost the fixture offers instead of the normal one.
    plantdb::createPlantDatabase(m_db, u"ana"_s, UserPassword, RolePassword, {1, 12},
                                 plantdb::HashCost::TestMinimum);
}

void TestGlobalLibrary::init()
{
    // Restores the default format and both passwords before each test, because several tests unset
    // or change them.
    FormatSettings::current() = FormatSettings();
    qputenv("PREEMBARQUE_ROLE_PASSWORD", RolePassword.toUtf8());
    qputenv("PREEMBARQUE_SERVICE_PASSWORD", "svc0123456789abc");
}

void TestGlobalLibrary::connectMain(TGlobal_Library &library, const QString &company)
{
    library.DBXConnection.setDatabase(u"sqlite:"_s + m_db);
    library.DBXConnection.setUserName(u"ana"_s);
    library.DBXConnection.setPassword(UserPassword);
    // A null company leaves the parameter unset, which the "absent" rows rely on.
    if (!company.isNull())
        library.DBXConnection.setParam(TGlobal_Library::DefaultCompanyParam, company);
    // Opening runs the library's session set-up (role, company, date format), which can throw
    // ModuleError.
    library.DBXConnection.open();
}

void TestGlobalLibrary::companyFromParam_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("brazilian");
    QTest::addColumn<double>("expected");
    QTest::addRow("whole") << u"12"_s << false << 12.0;
    // companyFromParam gives 0 unless the whole trimmed text is one finite number.
    QTest::addRow("blanks around") << u" 12 "_s << false << 12.0;
    QTest::addRow("empty") << QString() << false << 0.0;
    QTest::addRow("letters") << u"doze"_s << false << 0.0;
    QTest::addRow("trailing letters") << u"12a"_s << false << 0.0;
    QTest::addRow("dot decimal") << u"12.5"_s << false << 12.5;
    // The decimal separator follows the current FormatSettings: under Brazilian settings "12,5"
    // gives 12.5 but "12.5" gives 0, and with the defaults "1,234" gives 0.
    QTest::addRow("comma decimal, Brazilian") << u"12,5"_s << true << 12.5;
    QTest::addRow("dot under Brazilian") << u"12.5"_s << true << 0.0;
    QTest::addRow("grouping is no number") << u"1,234"_s << false << 0.0;
    QTest::addRow("not finite") << u"inf"_s << false << 0.0;
}

void TestGlobalLibrary::companyFromParam()
{
    QFETCH(QString, text);
    QFETCH(bool, brazilian);
    // Set only for this row; init puts the defaults back.
    if (brazilian)
        FormatSettings::current() = FormatSettings::brazilian();
    QTEST(TGlobal_Library::companyFromParam(text), "expected");
}

void TestGlobalLibrary::setupSetsDefaultCompany_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("expected");
    QTest::addRow("12") << u"12"_s << 12;
    // An absent or non-numeric parameter leaves the session company at 0.
    QTest::addRow("absent") << QString() << 0;
    QTest::addRow("not a number") << u"abc"_s << 0;
}

void TestGlobalLibrary::setupSetsDefaultCompany()
{
    QFETCH(QString, company);
    TGlobal_Library library;
    connectMain(library, company);
    QTEST(defaultCompany(library.DBXConnection), "expected");
    // Dates now come out in the plant's national-language format.
    QCOMPARE(scalar(library.DBXConnection, u"select to_char('2024-03-05 00:00:00')"_s).toString(),
             u"05/03/24"_s);
}

void TestGlobalLibrary::statementOnClosedConnectionRunsSetupFirst()
{
    TGlobal_Library library;
    library.DBXConnection.setDatabase(u"sqlite:"_s + m_db);
    library.DBXConnection.setUserName(u"ana"_s);
    library.DBXConnection.setPassword(UserPassword);
    library.DBXConnection.setParam(TGlobal_Library::DefaultCompanyParam, u"12"_s);
    // Never opened here. The query inside defaultCompany opens the connection, so the set-up runs
    // first and reads 12 from the parameter.
    QVERIFY(!library.DBXConnection.isOpen());
    QCOMPARE(defaultCompany(library.DBXConnection), 12);
}

void TestGlobalLibrary::setEmpresaLastsUntilReconnect()
{
    TGlobal_Library library;
    connectMain(library, u"12"_s);
    // SetEmpresa changes only the session's company, not the parameter. That is why the reconnect
    // below runs set-up again from the parameter and gets 12 back.
    library.SetEmpresa(5);
    QCOMPARE(defaultCompany(library.DBXConnection), 5);
    QCOMPARE(library.DBXConnection.param(TGlobal_Library::DefaultCompanyParam), u"12"_s);
    library.DBXConnection.close();
    library.DBXConnection.open();
    QCOMPARE(defaultCompany(library.DBXConnection), 12);
}

void TestGlobalLibrary::rejectedRoleStopsSetup()
{
    // A password in valid form that the database rejects. The error must not repeat it.
    qputenv("PREEMBARQUE_ROLE_PASSWORD", "WRONG0123456789");
    TGlobal_Library library;
    try {
        connectMain(library, u"12"_s);
        QFAIL("the role was accepted");
    } catch (const ModuleError &e) {
        QCOMPARE(e.message(), u"Senha do papel KERVA_USER ausente ou inválida; o papel não foi ativado (ORA-01979)"_s);
        QVERIFY(!e.message().contains(u"WRONG0123456789"_s));
    }
    // Left open with the set-up incomplete: enable the role by hand and look.
    QVERIFY(library.DBXConnection.isOpen());
    // With the role enabled by hand, the unset company and the default date format show that
    // set-up stopped at the role step.
    scalar(library.DBXConnection, u"select kerva_set_role('%1')"_s.arg(RolePassword));
    QVERIFY(scalar(library.DBXConnection, u"select kerva_get_empresa()"_s).isNull());
    QCOMPARE(scalar(library.DBXConnection, u"select to_char('2024-03-05 00:00:00')"_s).toString(),
             u"05-MAR-24"_s);
}

void TestGlobalLibrary::rolePasswordSetting_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("message");
    QTest::addRow("missing") << QByteArray() << u"PREEMBARQUE_ROLE_PASSWORD"_s;
    // Anything other than letters and digits is rejected before use, whether quotes or a blank.
    QTest::addRow("quote") << "ABC') or 1=1 --"_ba << u"apenas letras e dígitos"_s;
    QTest::addRow("blank") << "ABC DEF"_ba << u"apenas letras e dígitos"_s;
}

void TestGlobalLibrary::rolePasswordSetting()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    if (value.isNull())
        qunsetenv("PREEMBARQUE_ROLE_PASSWORD");
    else
        qputenv("PREEMBARQUE_ROLE_PASSWORD", value);
    TGlobal_Library library;
    try {
        connectMain(library, u"12"_s);
        QFAIL("connected");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        // An empty value has nothing that could leak into the message.
        if (!value.isEmpty())
            QVERIFY(!e.message().contains(QString::fromUtf8(value)));
    }
    // Unlike a rejected role, a bad setting leaves the connection closed.
    QVERIFY(!library.DBXConnection.isOpen());
}

void TestGlobalLibrary::offlineSkipsSetup()
{
    qunsetenv("PREEMBARQUE_ROLE_PASSWORD");
    TGlobal_Library library;
    // Offline mode opens without the role or company steps, even with no role password set.
    library.setEPDVOFFLine(true);
    connectMain(library, u"12"_s);
    QVERIFY(library.DBXConnection.isOpen());
    scalar(library.DBXConnection, u"select kerva_set_role('%1')"_s.arg(RolePassword));
    QVERIFY(scalar(library.DBXConnection, u"select kerva_get_empresa()"_s).isNull());
}

void TestGlobalLibrary::threadConnectionOnlineCopiesMainAndOpens()
{
    TGlobal_Library library;
    QVERIFY(!library.SQLconectionThreads.isOpen());
    library.DBXConnection.setDatabase(u"sqlite:"_s + m_db);
    library.DBXConnection.setUserName(u"ana"_s);
    library.DBXConnection.setPassword(UserPassword);
    library.DBXConnection.setParam(TGlobal_Library::DefaultCompanyParam, u"12"_s);

    // Opening the thread connection copies the main connection's parameters and adds
    // EnableBCD=False. The main connection itself stays closed.
    library.SQLconectionThreads.open();
    auto expected = library.DBXConnection.params();
    expected.append({u"EnableBCD"_s, u"False"_s});
    QCOMPARE(library.SQLconectionThreads.params(), expected);
    QCOMPARE(defaultCompany(library.SQLconectionThreads), 12);
    QVERIFY(!library.DBXConnection.isOpen());
}

void TestGlobalLibrary::threadConnectionOfflineParameters()
{
    TGlobal_Library library;
    library.setEPDVOFFLine(true);
    library.DBXConnection.setDatabase(u"plantdb"_s);
    library.DBXConnection.setParam(TGlobal_Library::DefaultCompanyParam, u"7"_s);
    // Called directly in offline mode, it fills in fixed driver parameters. DATABASE and DEFAULT
    // COMPANY are copied from the main connection, and the service user's password comes from the
    // environment.
    library.SQLconectionThreadsBeforeConnect(library.SQLconectionThreads);

    const Connection &t = library.SQLconectionThreads;
    const QList<QPair<QString, QString>> expected{
        {u"DriverName"_s, u"Oracle (Core Lab)"_s},
        {u"ConnectionName"_s, u"Oracle (Core Lab)"_s},
        {u"LibraryName"_s, u"dbexpoda.dll"_s},
        {u"GetDriverFunc"_s, u"getSQLDriverORA"_s},
        {u"DATABASE"_s, u"plantdb"_s},
        {u"USER_NAME"_s, u"KERVA$PDV"_s},
        {u"PASSWORD"_s, u"svc0123456789abc"_s},
        {u"DEFAULT COMPANY"_s, u"7"_s},
        {u"EnableBCD"_s, u"False"_s},
        {u"RowsetSize"_s, u"20"_s},
        {u"Trim Char"_s, u"False"_s},
    };
    for (const auto &[name, value] : expected)
        QCOMPARE(t.param(name), value);

    // Without the service password, the same call throws an error that names the variable.
    qunsetenv("PREEMBARQUE_SERVICE_PASSWORD");
    try {
        library.SQLconectionThreadsBeforeConnect(library.SQLconectionThreads);
        QFAIL("no error without the service password");
    } catch (const ModuleError &e) {
        QVERIFY(e.message().contains(u"PREEMBARQUE_SERVICE_PASSWORD"_s));
    }
}

void TestGlobalLibrary::serverClockIsNow()
{
    TGlobal_Library library;
    connectMain(library);
    const QDateTime server = serverClock(library.DBXConnection);
    QVERIFY(server.isValid());
    // The server clock must be valid and within a minute of the local clock.
    QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 60);
}

QTEST_GUILESS_MAIN(TestGlobalLibrary)
#include "tst_globallibrary.moc"
