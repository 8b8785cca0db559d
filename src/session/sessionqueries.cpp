// The session's default-company and server-clock queries.
#include "session/sessionqueries.h"

#include "common/moduleerror.h"
#include "data/decimal.h"
#include "data/dialect.h"
#include "data/query.h"
#include "session/tglobal_library.h"

using namespace Qt::StringLiterals;

// Reads EMPRESA from the dialect's get_empresa statement. A Decimal is truncated through its
// 64-bit integer and narrowed to 32 bits. Any other non-null value must convert to an int, or
// ModuleError is thrown.
qint32 defaultCompany(Connection &connection)
{
    Query query(&connection);
    query.setSql(Dialect::statement(connection, u"session/get_empresa"));
    query.open();
    const QVariant value = query.value(u"EMPRESA"_s);
    if (value.isNull())
        return 0;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return qint32(value.value<Decimal>().toInt64());
    bool ok = false;
    const qint32 company = value.toInt(&ok);
    if (!ok)
        throw ModuleError(u"A empresa da sessão \"%1\" não é um número inteiro."_s.arg(value.toString()));
    return company;
}

QDateTime serverClock(Connection &connection)
{
    Query query(&connection);
    query.setSql(Dialect::statement(connection, u"session/sysdate"));
    query.open();
    const QVariant value = query.value(u"Data"_s);
    // A typed date-time is returned as it is. Any other value must be text in the form yyyy-MM-dd
    // HH:mm:ss, or ModuleError is thrown.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime();
    // The embedded engine hands an untyped expression back as its ISO text.
    const QDateTime parsed = QDateTime::fromString(value.toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    if (!parsed.isValid())
        throw ModuleError(u"A data e hora do servidor \"%1\" não é uma data e hora válida."_s.arg(value.toString()));
    return parsed;
}

qint32 defaultCompany()
{
    // Throws ModuleError through globalLibrary when the module is not started.
    return defaultCompany(globalLibrary().DBXConnection);
}

QDateTime serverClock()
{
    return serverClock(globalLibrary().DBXConnection);
}
