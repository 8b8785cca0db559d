// The global data module.
#include "session/tglobal_library.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/dialect.h"
#include "data/query.h"
#include "session/activitylog.h"
#include "session/sessionsettings.h"

#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

// Cleared by the destructor only when it still points at the instance being destroyed.
TGlobal_Library *Global_Library = nullptr;

TGlobal_Library &globalLibrary()
{
    if (!Global_Library)
        throw ModuleError(u"O módulo de dados global não existe (o módulo não foi iniciado ou LibExit já foi chamado)."_s);
    return *Global_Library;
}

TGlobal_Library::TGlobal_Library(QObject *parent)
    : QObject(parent)
{
    setObjectName(u"Global_Library"_s);
    // Stored with the thread connection; the before-connect handler fills in the rest.
    SQLconectionThreads.setParams({
        {Connection::DatabaseParam, QString()},
        {Connection::UserNameParam, QString()},
        {Connection::PasswordParam, QString()},
        {u"RowsetSize"_s, u"20"_s},
        {u"BlobSize"_s, u"-1"_s},
        {u"Oracle TransIsolation"_s, u"ReadCommited"_s},
        {u"OS Authentication"_s, u"False"_s},
        {u"Multiple Transaction"_s, u"False"_s},
        {u"Trim Char"_s, u"False"_s},
    });

    // A missing or malformed role password fails the connect itself rather than
    // leaving a session without its role.
    DBXConnection.setBeforeConnect([this](Connection &) {
        // The call only checks the role password; its value is discarded. Offline mode skips the
        // check.
        if (!FePDVOFFLine)
            SessionSettings::rolePassword();
    });
    DBXConnection.setAfterConnect([this](Connection &c) { DBXConnectionAfterConnect(c); });
    SQLconectionThreads.setBeforeConnect([this](Connection &c) { SQLconectionThreadsBeforeConnect(c); });
    SQLconectionThreads.setAfterConnect([this](Connection &c) { SQLconectionThreadsAfterConnect(c); });
    // Leaves the thread connection closed right after construction.
    FormCreate();
}

TGlobal_Library::~TGlobal_Library()
{
    if (Global_Library == this)
        Global_Library = nullptr;
}

void TGlobal_Library::FormCreate()
{
    SQLconectionThreads.close();
}

double TGlobal_Library::companyFromParam(const QString &text)
{
    // For example, with separator ',' the text "12,5" becomes "12.5" and then 12.5. With ',' any
    // dot, as in "1.234", gives 0. With '.' a group comma, as in "1,234", is rejected and gives 0.
    // An infinite or NaN result also gives 0.
    QString number = text.trimmed();
    const QChar separator = FormatSettings::current().decimalSeparator;
    if (number.isEmpty() || (separator != u'.' && number.contains(u'.')))
        return 0;
    number.replace(separator, u'.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(number, &ok);
    return ok && std::isfinite(value) ? value : 0;
}

void TGlobal_Library::runSessionSetup(Connection &connection)
{
    if (FePDVOFFLine)
        return;
    Query query(&connection);
    // The role password is pasted into the statement text. Each execSql that throws stops the
    // later steps, so the order is role, then NLS, then company.
    query.setSql(Dialect::statement(connection, u"session/set_role")
                     .arg(SessionSettings::rolePassword()));
    query.execSql();
    query.setSql(Dialect::statement(connection, u"session/set_nls_parameters"));
    query.execSql();
    query.setSql(Dialect::statement(connection, u"session/set_empresa"));
    // The company comes from the connection's own stored DEFAULT COMPANY, bound as a Float.
    query.setParam(u"empresa"_s, companyFromParam(connection.param(DefaultCompanyParam)),
                   ParamType::Float);
    query.execSql();
}

void TGlobal_Library::DBXConnectionAfterConnect(Connection &connection)
{
    runSessionSetup(connection);
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(Connection &connection)
{
    if (!FePDVOFFLine) {
        // Online, the thread connection copies all of the main connection's parameters, replacing
        // those set in the constructor.
        connection.setParams(DBXConnection.params());
    } else {
        // Offline, fixed driver and library settings are used, with the main connection's database
        // and the service account. servicePassword throws when it is unset, which fails the
        // connect.
        connection.setParam(u"DriverName"_s, u"Oracle (Core Lab)"_s);
        connection.setParam(u"ConnectionName"_s, u"Oracle (Core Lab)"_s);
        connection.setParam(u"LibraryName"_s, u"dbexpoda.dll"_s);
        connection.setParam(u"GetDriverFunc"_s, u"getSQLDriverORA"_s);
        connection.setParam(Connection::DatabaseParam, DBXConnection.database());
        connection.setParam(Connection::UserNameParam, u"KERVA$PDV"_s);
        connection.setParam(Connection::PasswordParam, SessionSettings::servicePassword());
        // The same stored company is carried over, so runSessionSetup sets it on this connection
        // too.
        connection.setParam(DefaultCompanyParam, DBXConnection.param(DefaultCompanyParam));
    }
    // Set last in both modes, so a value copied from the main connection cannot override it.
    connection.setParam(u"EnableBCD"_s, u"False"_s);
}

void TGlobal_Library::SQLconectionThreadsAfterConnect(Connection &connection)
{
    runSessionSetup(connection);
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    // Only the main connection's session changes; the thread connection keeps its own company.
    Query query(&DBXConnection);
    query.setSql(Dialect::statement(DBXConnection, u"session/set_empresa"));
    query.setParam(u"empresa"_s, codigo_empresa, ParamType::Float);
    query.execSql();
}

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome)
{
    // Stamps the entry with the workstation's current date and time.
    const QString base = m_logBaseDir.isEmpty() ? ActivityLog::hostExecutableDir() : m_logBaseDir;
    ActivityLog::append(base, msg, Nome, QDateTime::currentDateTime());
}
