// The plant contract routines and Oracle built-ins as SQLite functions of one connection.
#pragma once

#include <QDate>
#include <QString>
#include <memory>

struct sqlite3;

namespace plantdb {

struct SessionState;

class ContractFunctions
{
public:
    // Registers every function on `db`; each keeps a reference to `state`, released when
    // the connection closes. Throws ModuleError when SQLite refuses a registration.
    static void install(sqlite3 *db, const std::shared_ptr<SessionState> &state);

    // The traceability code printed for a company, its SIF number and a slaughter date:
    // three-digit company, SIF, and the date as yymmdd, joined by '-' ("001-2015-240304").
    static QString traceabilityCode(qint64 empresa, const QString &sif, QDate slaughterDate);
};

} // namespace plantdb
