// Dialect: statement texts per engine from the Qt resources of each folder.
#include "data/dialect.h"

#include "common/moduleerror.h"
#include "data/connection.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString Dialect::name(const Connection &connection)
{
    // Any engine other than Sqlite is given the "oracle" dialect.
    return connection.engine() == Connection::Engine::Sqlite ? u"sqlite"_s : u"oracle"_s;
}

QString Dialect::statement(const Connection &connection, QStringView statement)
{
    return Dialect::statement(name(connection), statement);
}

QString Dialect::statement(const QString &dialect, QStringView statement)
{
    const qsizetype slash = statement.indexOf(QLatin1Char('/'));
    // Rejects a name with no folder ("/x"), no statement ("reports/"), no slash at all, or any
    // "..", so the path built below stays under :/sql/.
    if (slash <= 0 || slash == statement.size() - 1 || statement.contains(u".."))
        throw ModuleError(u"Nome de comando inválido: '%1'"_s.arg(statement));
    // Example: "reports/q_registros" on sqlite tries ":/sql/reports/sqlite/q_registros.sql", then
    // ":/sql/reports/sql/sqlite/q_registros.sql".
    const QString folder = u":/sql/"_s + statement.left(slash) + QLatin1Char('/');
    const QString file = dialect + QLatin1Char('/') + statement.mid(slash + 1) + u".sql"_s;
    // Resources added without BASE keep their "sql/" folder in the path.
    for (const QString &path : QStringList{folder + file, folder + u"sql/"_s + file}) {
        QFile f(path);
        // The first path that opens wins, and its bytes are read as UTF-8.
        if (f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll());
    }
    // Neither path opened.
    throw ModuleError(u"Não há o comando '%1' para o dialeto %2"_s.arg(statement, dialect));
}
