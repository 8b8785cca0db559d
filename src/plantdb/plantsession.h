// The embedded plant database: what a connection needs to become a plant session,
// and how a new, empty plant database is made.
#pragma once

#include "plantdb/passwordhash.h"

#include <QList>
#include <QString>
#include <functional>

struct sqlite3;

// SQL functions of a plant session (registered by prepareSession, state per connection):
//   kerva_set_role(password)        enables role KERVA_USER; a wrong or NULL password fails
//                                   with "ORA-01979: missing or invalid password for role
//                                   'KERVA_USER'". Bind the password, never splice it in.
//   The five routines below fail with "ORA-01031: insufficient privileges" until then:
//   kerva_set_nls_parameters()      date format 'DD/MM/RR', decimal ',' and group '.'
//                                   (before: Oracle's 'DD-MON-RR', '.' and ',')
//   kerva_set_empresa(codigo)       the session's company (rounded to a whole number)
//   kerva_get_empresa()             that company, NULL until set
//   kerva_permissao_empresa(codigo) 1 when the session's user may see the company, else 0
//   formata_cod_rastreabilidade(empresa, sif, data)
//                                   printf('%03d', empresa) || '-' || sif || '-' || yymmdd(data)
//   kerva_user()                    the session's user, upper-case (Oracle's USER)
//   kerva_sysdate()                 the server clock, 'YYYY-MM-DD HH:MM:SS' local time
//   decode(x, s1, r1, ..., [default])  Oracle's DECODE: NULL matches NULL; compared as
//                                   numbers when s1 is a number, else as text
//   nvl(a, b)                       b when a is NULL
//   to_char(x) / to_char(x, model)  Oracle's TO_CHAR: dates (stored text) with the session's
//                                   date format or a date model; numbers plain or with a
//                                   number model of 9 0 G D , . and FM
//   kerva_data(valor, coluna, chave)
//                                   a stored date ('YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS', 'T' for
//                                   the blank) as 'YYYY-MM-DD HH:MM:SS', the form dates compare
//                                   in; NULL for NULL; anything else fails naming the column
//                                   ('kerva_ven.pedido.data_faturamento') and the row's key
//   kerva_tipo_invalido(coluna, chave, valor)
//                                   fails with the message for a value that does not fit its
//                                   column's declared type; a NULL key names a row holding it
// Dates are stored and bound as 'YYYY-MM-DD HH:MM:SS' (see OracleFormat::dateText).

namespace plantdb {

// Turns a freshly opened SQLite handle on the plant file `databasePath` into a plant
// session: checks that the file holds the plant schema, checks `user` / `password`
// against the users table, attaches the file again as kerva_ven, kerva_pec, kerva_pcp
// and kerva_fis (never creating it; the handle must take URI file names) and checks that
// each of them is the very file the login was checked against, attaches a private
// in-memory database as kerva (holding clausula_in), and registers the contract routines
// with per-connection state.
// Throws ModuleError with a message a user can act on; the handle stays usable for close.
void prepareSession(sqlite3 *db, const QString &databasePath, const QString &user,
                    const QString &password);

// Tests only: runs in every prepareSession between the login check and the attaches.
void setBeforeAttachForTesting(std::function<void()> hook);

// Creates a new plant database file with the schema and no plant rows, one user with
// `password`, the role password, and permission for that user on `permittedCompanies`.
// The file is created readable and writable by its owner only (mode 0600), in WAL mode.
// The passwords are hashed at `cost`; HashCost::TestMinimum is for test databases only.
// Refuses (ModuleError) when the file already exists: it never overwrites.
void createPlantDatabase(const QString &path, const QString &user, const QString &password,
                         const QString &rolePassword, const QList<qint64> &permittedCompanies = {},
                         HashCost cost = HashCost::Standard);

// Removes a database file this process created, with the journal files SQLite keeps
// beside it, after a failed write.
void removeDatabaseFiles(const QString &path);

// Checks, before anything opens it, that `path` is an existing SQLite file: throws
// ModuleError for an empty path, a missing file, a directory, an empty or non-SQLite file.
// Call it before opening a handle, since SQLite would create a missing file.
void checkDatabaseFile(const QString &path);

// A user name as the plant database stores and compares it (trimmed, upper-case).
QString normalizedUserName(const QString &user);

} // namespace plantdb
