// Plant session set-up on an open SQLite handle, and creation of an empty plant database.
#include "plantdb/plantsession.h"

#include "common/moduleerror.h"
#include "plantdb/contractfunctions.h"
#include "plantdb/passwordhash.h"
#include "plantdb/schema_sql.h"
#include "plantdb/sessionstate.h"
#include "plantdb/sqlitestatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace plantdb {

namespace {

const char *const kRoleName = "KERVA_USER";

void checkSchema(sqlite3 *db, const QString &path)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT versao FROM main.kerva_schema", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    const int code = sqlite3_errcode(db);
    const QString message = sqliteMessage(db);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW)
        return;
    if (code == SQLITE_NOTADB)
        throw ModuleError(path + u": não é um arquivo SQLite ("_s + message + u")"_s);
    if (rc == SQLITE_DONE || message.startsWith(u"no such table"_s))
        throw ModuleError(path + u" não é um banco da planta (falta o esquema)"_s);
    throw ModuleError(path + u": "_s + message);
}

void checkLogin(sqlite3 *db, const QString &user, const QString &password)
{
    SqliteStatement q(db, "SELECT sal, iteracoes, hash FROM main.kerva_usuario WHERE nome = ?1");
    q.bind(1, normalizedUserName(user));
    PasswordHash stored;
    if (q.step()) {
        stored.salt = q.blob(0);
        stored.iterations = q.int64(1);
        stored.hash = q.blob(2);
    }
    // An unknown user costs as much as a wrong password, so names cannot be probed.
    if (stored.hash.isEmpty()) {
        PasswordHash::spendVerificationTime(password);
        throw ModuleError(u"ORA-01017: invalid username/password; logon denied"_s);
    }
    if (!stored.matches(password, u"do usuário %1"_s.arg(normalizedUserName(user))))
        throw ModuleError(u"ORA-01017: invalid username/password; logon denied"_s);
}

bool isAttached(sqlite3 *db, const char *schema)
{
    return sqlite3_db_filename(db, schema) != nullptr;
}

// The names the plant file is attached under, as the plant's Oracle schemas are named.
constexpr const char *kPlantSchemas[] = {"kerva_ven", "kerva_pec", "kerva_pcp", "kerva_fis"};

std::function<void()> &beforeAttachHook()
{
    static std::function<void()> hook;
    return hook;
}

[[noreturn]] void fileChanged(const QString &path)
{
    throw ModuleError(path + u": o arquivo do banco da planta foi apagado ou trocado durante a "
                             "conexão; conecte de novo"_s);
}

// Whether `file` no longer names the file main opened: deleted, or another one put there.
bool mainFileMoved(sqlite3 *db, const QByteArray &file)
{
    struct stat st {};
    int moved = 1;
    return ::stat(file.constData(), &st) != 0
           || sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved;
}

// Attaches the plant file `file` (the one main opened) under `schema` without ever
// creating it: a file deleted meanwhile is an error, not a new empty database.
void attachPlantFile(sqlite3 *db, const QByteArray &file, const char *schema, const QString &path)
{
    const QByteArray uri = "file:" + file.toPercentEncoding("/") + "?mode=rw";
    SqliteStatement attach(db, "ATTACH DATABASE ?1 AS ?2");
    sqlite3_bind_text(attach.handle(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(attach.handle(), 2, schema, -1, SQLITE_STATIC);
    try {
        attach.run();
    } catch (const ModuleError &) {
        if (mainFileMoved(db, file))
            fileChanged(path);
        throw;
    }
}

// Every name the plant file is attached under must be the very file main opened, the one
// the login was checked against: the attaches go by path, and the file may have been
// replaced or deleted since. Each pager's file must still be the one at the path (SQLite
// compares the inodes), and the path must name the same file before and after.
void requireOneFile(sqlite3 *db, const QByteArray &file, const QString &path)
{
    struct stat before {};
    if (::stat(file.constData(), &before) != 0)
        fileChanged(path);
    for (const char *schema : {"main", kPlantSchemas[0], kPlantSchemas[1], kPlantSchemas[2],
                               kPlantSchemas[3]}) {
        const char *name = sqlite3_db_filename(db, schema);
        int moved = 1;
        if (!name || file != name
            || sqlite3_file_control(db, schema, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
            fileChanged(path);
    }
    struct stat after {};
    if (::stat(file.constData(), &after) != 0 || after.st_dev != before.st_dev
        || after.st_ino != before.st_ino)
        fileChanged(path);
}

} // namespace

void setBeforeAttachForTesting(std::function<void()> hook)
{
    beforeAttachHook() = std::move(hook);
}

QString normalizedUserName(const QString &user)
{
    return user.trimmed().toUpper();
}

void checkDatabaseFile(const QString &path)
{
    if (path.isEmpty())
        throw ModuleError(u"nenhum arquivo de banco da planta informado"_s);
    const QFileInfo info(path);
    if (!info.exists())
        throw ModuleError(path + u": o arquivo do banco da planta não existe"_s);
    if (info.isDir())
        throw ModuleError(path + u" é uma pasta, não um arquivo de banco da planta"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ModuleError(path + u": "_s + file.errorString());
    const QByteArray header = file.read(16);
    if (header.isEmpty())
        throw ModuleError(path + u" não é um banco da planta (falta o esquema)"_s);
    if (header != QByteArrayView("SQLite format 3\0", 16))
        throw ModuleError(path + u": não é um arquivo SQLite (o arquivo não é um banco)"_s);
}

void prepareSession(sqlite3 *db, const QString &databasePath, const QString &user,
                    const QString &password)
{
    checkDatabaseFile(databasePath);
    checkSchema(db, databasePath);
    checkLogin(db, user, password);

    // Readers and the plant's writers go on side by side (WAL), and a report run reads
    // one snapshot. A file this connection may only read keeps its journal mode, as does
    // one that another process holds in the old mode just now.
    if (!sqlite3_db_readonly(db, "main"))
        sqlite3_exec(db, "PRAGMA main.journal_mode = WAL", nullptr, nullptr, nullptr);

    // The file the handle really opened, so a relative path cannot attach another file.
    const char *mainFile = sqlite3_db_filename(db, "main");
    const QByteArray file = mainFile && *mainFile ? QByteArray(mainFile)
                                                  : QFile::encodeName(QFileInfo(databasePath).absoluteFilePath());
    if (beforeAttachHook())
        beforeAttachHook()();
    for (const char *schema : kPlantSchemas) {
        if (!isAttached(db, schema))
            attachPlantFile(db, file, schema, databasePath);
    }
    requireOneFile(db, file, databasePath);
    // The report reads every plant table through main (see ReadSnapshot): its one page
    // cache holds what the caches of the attached names held between them.
    execSql(db, "PRAGMA main.cache_size = -8192");
    if (!isAttached(db, "kerva")) {
        execSql(db, "ATTACH DATABASE ':memory:' AS kerva;"
                    "CREATE TABLE kerva.clausula_in (chave NUMBER(10,0), numero NUMBER(10,0));"
                    "CREATE INDEX kerva.clausula_in_chave ON clausula_in (chave, numero);");
    }

    auto state = std::make_shared<SessionState>();
    state->user = normalizedUserName(user);
    ContractFunctions::install(db, state);
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1StringView(suffix));
}

void createPlantDatabase(const QString &path, const QString &user, const QString &password,
                         const QString &rolePassword, const QList<qint64> &permittedCompanies,
                         HashCost cost)
{
    if (path.isEmpty())
        throw ModuleError(u"nenhum arquivo de banco da planta informado"_s);
    const QString userName = normalizedUserName(user);
    if (userName.isEmpty())
        throw ModuleError(u"informe o nome do usuário"_s);
    if (password.isEmpty() || rolePassword.isEmpty())
        throw ModuleError(u"informe a senha do usuário e a senha do papel"_s);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        throw ModuleError(path + u" já existe; um arquivo existente nunca é sobrescrito"_s);
    if (!info.absoluteDir().exists())
        throw ModuleError(path + u": a pasta não existe"_s);

    // NewOnly creates the file or fails, so a file appearing meanwhile is not touched.
    // It holds password hashes and every plant row: its owner alone may read it, from
    // the start (SQLite gives its journal files the same mode).
    QFile created(path);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ModuleError(path + u": "_s + created.errorString());
    created.close();

    sqlite3 *db = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    try {
        if (sqlite3_open_v2(encoded.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw ModuleError(path + u": "_s + sqliteMessage(db));
        const PasswordHash userHash = PasswordHash::create(password, cost);
        const PasswordHash roleHash = PasswordHash::create(rolePassword, cost);
        execSql(db, "PRAGMA journal_mode = WAL");
        execSql(db, "BEGIN");
        execSql(db, kSchemaSql);
        SqliteStatement addUser(db, "INSERT INTO kerva_usuario (nome, sal, iteracoes, hash)"
                                    " VALUES (?1, ?2, ?3, ?4)");
        addUser.bind(1, userName);
        addUser.bind(2, userHash.salt);
        addUser.bind(3, qint64(userHash.iterations));
        addUser.bind(4, userHash.hash);
        addUser.run();
        SqliteStatement addRole(db, "INSERT INTO kerva_papel (nome, sal, iteracoes, hash)"
                                    " VALUES (?1, ?2, ?3, ?4)");
        addRole.bind(1, QString::fromLatin1(kRoleName));
        addRole.bind(2, roleHash.salt);
        addRole.bind(3, qint64(roleHash.iterations));
        addRole.bind(4, roleHash.hash);
        addRole.run();
        SqliteStatement permit(db, "INSERT OR IGNORE INTO kerva_permissao_empresa"
                                   " (usuario, codigo_empresa) VALUES (?1, ?2)");
        for (const qint64 company : permittedCompanies) {
            permit.bind(1, userName);
            permit.bind(2, company);
            permit.run();
        }
        execSql(db, "COMMIT");
    } catch (const ModuleError &) {
        sqlite3_close_v2(db);
        removeDatabaseFiles(path);
        throw;
    }
    sqlite3_close_v2(db);
}

} // namespace plantdb
