// The embedded plant database: what a connection needs to become a plant session,
// and how a new, empty plant database is made.
#pragma once

#include <QList>
#include <QString>

struct sqlite3;

namespace plantdb {

// Turns a freshly opened SQLite handle on the plant file `databasePath` into a plant
// session: checks that the file holds the plant schema, attaches the file again as
// kerva_ven, kerva_pec, kerva_pcp and kerva_fis, attaches a private in-memory database
// as kerva (holding clausula_in), registers the contract routines with per-connection
// state, and checks `user` / `password` against the users table.
// Throws ModuleError with a message a user can act on; the handle stays usable for close.
void prepareSession(sqlite3 *db, const QString &databasePath, const QString &user,
                    const QString &password);

// Creates a new plant database file with the schema and no plant rows, one user with
// `password`, the role password, and permission for that user on `permittedCompanies`.
// Refuses (ModuleError) when the file already exists: it never overwrites.
void createPlantDatabase(const QString &path, const QString &user, const QString &password,
                         const QString &rolePassword, const QList<qint64> &permittedCompanies = {});

} // namespace plantdb
