// A small plant database for the report's statement tests: a few orders, boxes and
// slaughter records chosen so that each selection and record rule shows in the results.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class Connection;
class Query;

namespace reportfixture {

// Values of the fixture that the tests select with.
inline constexpr double Company = 1;
inline constexpr double China = 10;       // destination of orders 100, 101 (and 102, 103, 106)
inline constexpr double Russia = 11;      // destination of order 104
inline constexpr double Picanha = 7;      // product on orders 100 and 101
inline constexpr double Alcatra = 8;      // product fully shipped on order 100
inline const char *const UserName = "TESTE";

// Sets the test passwords in the environment and creates the fixture database in `dir`.
// Returns its path.
QString create(const QString &dir);

// A connection on the plant database `path` as `user` (PREEMBARQUE_PASSWORD) with company 1
// as its "DEFAULT COMPANY", made a session after each connect by the session layer's own
// set-up (role, national-language settings, company), as the module's main connection is.
std::unique_ptr<Connection> connect(const QString &path, const QString &user = QString::fromLatin1(UserName));

// The connection block a host hands DBSyncXE for the fixture: its user, the password of
// PREEMBARQUE_PASSWORD and company 1 as the default, in CR LF lines.
QByteArray hostBlock(const QString &path);

// Sorted keys of one key set of the session's scratch table.
QList<qint64> keySet(Connection &connection, int chave);
// Adds a row under another key value, straight into the scratch table.
void addKey(Connection &connection, int chave, qint64 numero);

// Every row of an open query from its current position, each value as text
// ("<null>" for a null).
QList<QStringList> rows(Query &query);
// The plant's traceability code for a company, SIF number and slaughter date.
QString traceabilityCode(Connection &connection, int company, int sif, const QString &date);
// Runs a statement on the connection's own SQLite handle; QFAIL-style message on error.
void exec(Connection &connection, const QString &sql);

} // namespace reportfixture
