// Builds the report's test plant database and reads results back as the texts users see.
#include "reportfixture.h"

#include "data/connection.h"
#include "data/decimal.h"
#include "data/query.h"
#include "plantdb/plantsession.h"
#include "session/tglobal_library.h"

#include "common/moduleerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace reportfixture {

namespace {

// Shipping day 2024-03-05, company 1, destination China (10):
//   orders 100 and 101 ship from production tables 300 and 301; 102 was invoiced at
//   08:30, 103 belongs to company 2, 104 goes to Russia (table 304), 105's sales order
//   has no destination, an order item without order uses table 305, and 106 (another
//   day) takes one box of table 300.
// Picanha boxes of table 300 (slaughter 2024-03-01, code R-300):
//   printed 03-02 08:00 and 14:00: two groups of 2 boxes and 30.300 kg each, all shipped
//   (one box on order 106); 03-03: 3 boxes 1,246.845 kg, one shipped (12.345 kg);
//   03-04: 1 box never shipped. Table 301 (slaughter 03-02, R-301): 1 box shipped.
// Alcatra: one box of table 300 printed 03-02 08:00, shipped on order 100.
// Slaughter lots 700 and 701 (same day, lot destinations 10 and 11, pens 10 and 20):
//   lot 700 is reached through deboning and through the M line's day, 701 only through
//   the day; 702 (company 2's purchase) and 703 (day of a C line) are not.
const char FixtureSql[] = R"sql(
INSERT INTO empresa VALUES (1, 'Frigorífico Teste', 'Cuiabá', 'MT', 1234);
INSERT INTO empresa VALUES (2, 'Abatedouro Dois', 'Goiânia', 'GO', 5678);
INSERT INTO empresa VALUES (123, 'Zeta Carnes', NULL, 'PR', 999);
INSERT INTO parametros VALUES (1, 'S');

INSERT INTO destino_abate VALUES (10, 'China', 'CN', 'D');
INSERT INTO destino_abate VALUES (11, 'Rússia', 'RU', 'D');
INSERT INTO destino_abate VALUES (12, 'Mercado Interno', 'MI', 'M');

INSERT INTO produto VALUES (7, 77, 'Picanha', 'CAIXA');
INSERT INTO produto VALUES (8, 88, 'Alcatra', 'CAIXA');

INSERT INTO pedido VALUES (100, 1, '2024-03-05 00:00:00');
INSERT INTO pedido VALUES (101, 1, '2024-03-05 00:00:00');
INSERT INTO pedido VALUES (102, 1, '2024-03-05 08:30:00');
INSERT INTO pedido VALUES (103, 2, '2024-03-05 00:00:00');
INSERT INTO pedido VALUES (104, 1, '2024-03-05 00:00:00');
INSERT INTO pedido VALUES (105, 1, '2024-03-05 00:00:00');
INSERT INTO pedido VALUES (106, 1, '2024-03-04 00:00:00');
INSERT INTO pedido VALUES (NULL, 1, '2024-03-05 00:00:00');

INSERT INTO ordem_venda VALUES (50, 10);
INSERT INTO ordem_venda VALUES (51, 11);
INSERT INTO ordem_venda VALUES (52, NULL);

INSERT INTO item_pedido VALUES (1000, 100, 50);
INSERT INTO item_pedido VALUES (1001, 101, 50);
INSERT INTO item_pedido VALUES (1002, 102, 50);
INSERT INTO item_pedido VALUES (1003, 103, 50);
INSERT INTO item_pedido VALUES (1004, 104, 51);
INSERT INTO item_pedido VALUES (1005, NULL, 50);
INSERT INTO item_pedido VALUES (1006, 105, 52);
INSERT INTO item_pedido VALUES (1007, 106, 50);

INSERT INTO item_pedido_lote VALUES (900, 1000, 7, 10.1);
INSERT INTO item_pedido_lote VALUES (901, 1000, 7, 20.2);
INSERT INTO item_pedido_lote VALUES (902, 1001, 7, 10.1);
INSERT INTO item_pedido_lote VALUES (903, 1007, 7, 20.2);
INSERT INTO item_pedido_lote VALUES (904, 1001, 7, 12.345);
INSERT INTO item_pedido_lote VALUES (905, 1001, 7, 5);
INSERT INTO item_pedido_lote VALUES (906, 1000, 8, 15);
INSERT INTO item_pedido_lote VALUES (907, 1004, 8, 3);
INSERT INTO item_pedido_lote VALUES (908, 1002, 8, 1);
INSERT INTO item_pedido_lote VALUES (909, 1003, 8, 1);
INSERT INTO item_pedido_lote VALUES (910, 1005, 8, 1);
INSERT INTO item_pedido_lote VALUES (911, 1006, 8, 1);

INSERT INTO linha_producao VALUES (20, 1, 'Desossa', 'M');
INSERT INTO linha_producao VALUES (21, 1, 'Cortes', 'C');
INSERT INTO tabela_pcp VALUES (300, 20, '2024-03-01 00:00:00');
INSERT INTO tabela_pcp VALUES (301, 21, '2024-03-02 00:00:00');
INSERT INTO tabela_pcp VALUES (302, NULL, NULL);
INSERT INTO tabela_pcp VALUES (303, NULL, NULL);
INSERT INTO tabela_pcp VALUES (304, NULL, NULL);
INSERT INTO tabela_pcp VALUES (305, NULL, NULL);
INSERT INTO tabela_pcp VALUES (306, NULL, NULL);
INSERT INTO item_tabela_pcp VALUES (400, 300, '2024-03-01 00:00:00', 'R-300');
INSERT INTO item_tabela_pcp VALUES (401, 301, '2024-03-02 00:00:00', 'R-301');
INSERT INTO item_tabela_pcp VALUES (404, 304, '2024-03-03 00:00:00', 'R-304');

INSERT INTO lote_entrada VALUES (1, 300, 400, 7, 10.1, '2024-03-02 08:00:00', 900);
INSERT INTO lote_entrada VALUES (2, 300, 400, 7, 20.2, '2024-03-02 08:00:00', 901);
INSERT INTO lote_entrada VALUES (3, 300, 400, 7, 10.1, '2024-03-02 14:00:00', 902);
INSERT INTO lote_entrada VALUES (4, 300, 400, 7, 20.2, '2024-03-02 14:00:00', 903);
INSERT INTO lote_entrada VALUES (5, 300, 400, 7, 12.345, '2024-03-03 09:00:00', 904);
INSERT INTO lote_entrada VALUES (6, 300, 400, 7, 1000, '2024-03-03 09:00:00', NULL);
INSERT INTO lote_entrada VALUES (7, 300, 400, 7, 234.5, '2024-03-03 09:00:00', NULL);
INSERT INTO lote_entrada VALUES (8, 301, 401, 7, 5, '2024-03-03 10:00:00', 905);
INSERT INTO lote_entrada VALUES (9, 300, 400, 7, 7, '2024-03-04 07:00:00', NULL);
INSERT INTO lote_entrada VALUES (10, 300, 400, 8, 15, '2024-03-02 08:00:00', 906);
INSERT INTO lote_entrada VALUES (11, 304, 404, 8, 3, '2024-03-04 07:00:00', 907);
INSERT INTO lote_entrada VALUES (12, 302, NULL, 8, 1, '2024-03-04 07:00:00', 908);
INSERT INTO lote_entrada VALUES (13, 303, NULL, 8, 1, '2024-03-04 07:00:00', 909);
INSERT INTO lote_entrada VALUES (14, 305, NULL, 8, 1, '2024-03-04 07:00:00', 910);
INSERT INTO lote_entrada VALUES (15, 306, NULL, 8, 1, '2024-03-04 07:00:00', 911);

INSERT INTO ordem_compra_gado VALUES (90, 1, '2024-02-25 00:00:00');
INSERT INTO ordem_compra_gado VALUES (91, 2, '2024-02-25 00:00:00');
INSERT INTO lote_abate VALUES (700, 90, '2024-03-01 00:00:00', 10);
INSERT INTO lote_abate VALUES (701, 90, '2024-03-01 00:00:00', 11);
INSERT INTO lote_abate VALUES (702, 91, '2024-03-01 00:00:00', 10);
INSERT INTO lote_abate VALUES (703, 90, '2024-03-02 00:00:00', 10);
INSERT INTO lote_abate VALUES (704, 90, '2024-02-20 00:00:00', 11);

INSERT INTO ordem_producao VALUES (600, 300);
INSERT INTO ordem_producao VALUES (604, 304);
INSERT INTO pesagem_desossa VALUES (1, 600, 1, 10.1);
INSERT INTO pesagem_desossa VALUES (2, 604, 11, 3);
INSERT INTO quarteio VALUES (1, 1, 800);
INSERT INTO quarteio VALUES (2, 11, 810);

-- id, lot, company, slaughter date, destination, pen, rail, final, cold room
INSERT INTO registro_abate VALUES (800, 700, 1, '2024-03-01 00:00:00', 10, 10, 10, 10, 10);
INSERT INTO registro_abate VALUES (801, 700, 1, '2024-03-01 00:00:00', 10, 10, 11, 11, NULL);
INSERT INTO registro_abate VALUES (802, 701, 1, '2024-03-01 00:00:00', 10, 20, 10, 10, 10);
INSERT INTO registro_abate VALUES (803, 701, 1, '2024-03-01 00:00:00', 10, 20, 11, 11, 11);
INSERT INTO registro_abate VALUES (804, 701, 1, '2024-02-29 00:00:00', 10, 20, 10, 10, 10);
INSERT INTO registro_abate VALUES (805, 700, 2, '2024-03-02 00:00:00', 10, 10, 10, 10, 10);
INSERT INTO registro_abate VALUES (806, 702, 1, '2024-03-01 00:00:00', 10, 10, 10, 10, 10);
INSERT INTO registro_abate VALUES (810, 704, 1, '2024-02-20 00:00:00', 11, 11, 11, 11, 11);
)sql";

// Returns the variable's value, first setting it to the fallback in the process environment when
// it is unset. Because the fallback is written back, connect and hostBlock, which read
// PREEMBARQUE_PASSWORD directly, see the same password that create gave the database, as long as
// create runs first.
QString env(const char *name, const char *fallback)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, fallback);
    return qEnvironmentVariable(name);
}

// Turns a failed SQLite call into a ModuleError whose text is the step label, a colon and SQLite's
// own message for the handle. Any code other than SQLITE_OK counts as failure.
void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK)
        throw ModuleError(QString::fromUtf8(what) + u": "_s + QString::fromUtf8(sqlite3_errmsg(db)));
}

// Renders a cell as the text the tests compare against, so each column type has one fixed
// spelling.
QString text(const QVariant &v)
{
    // Nulls get a visible marker, so they can't be mistaken for an empty string.
    if (v.isNull())
        return u"<null>"_s;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    // Up to 15 significant digits: a weight of 12.345 reads "12.345" and 1246.845 reads
    // "1246.845", not a long binary tail.
    if (v.metaType() == QMetaType::fromType<double>())
        return QString::number(v.toDouble(), 'g', 15);
    // A fixed pattern keeps date texts the same whatever the locale.
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return v.toString();
}

} // namespace

// Creates the plant database as plant.db in the given directory, using the lowest hash cost to
// keep tests fast. It then reopens the file through SQLite directly and inserts the fixture rows.
// Returns the file's path for connect and hostBlock.
QString create(const QString &dir)
{
    const QString user = QString::fromLatin1(UserName);
    const QString password = env("PREEMBARQUE_PASSWORD", "senha-de-teste");
    const QString rolePassword = env("PREEMBARQUE_ROLE_PASSWORD", "PAPELDETESTE01");
    const QString path = QDir(dir).filePath(u"plant.db"_s);
    // Companies 1 and 123 are passed here. Company 2 exists only as a fixture row, so data tied to
    // it can be tested as belonging to another company.
    plantdb::createPlantDatabase(path, user, password, rolePassword, {1, 123},
                                 plantdb::HashCost::TestMinimum);

    sqlite3 *db = nullptr;
    // The database must already exist: SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE does not
    // create the file.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                                   nullptr);
    // Closes the handle on every exit, including when check throws. sqlite3_open_v2 can hand back
    // a handle even when it fails, and that handle still needs closing.
    struct Closer {
        sqlite3 *db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    // The error text is read from the handle, so the check comes before the handle is used any
    // further.
    check(db, rc, "open fixture");
    // sqlite3_exec runs the whole script statement by statement and stops at the first one that
    // fails. That failure is reported as "fill fixture".
    check(db, sqlite3_exec(db, FixtureSql, nullptr, nullptr, nullptr), "fill fixture");
    return path;
}

// Opens a connection to the fixture database as the given user, with the password from the
// environment and the default company parameter. The caller owns the connection.
std::unique_ptr<Connection> connect(const QString &path, const QString &user)
{
    // Only its set-up is used: the process's global data module stays whatever the test made it.
    static TGlobal_Library session;
    auto connection = std::make_unique<Connection>();
    connection->setDatabase(u"sqlite:"_s + path);
    connection->setUserName(user);
    connection->setPassword(qEnvironmentVariable("PREEMBARQUE_PASSWORD"));
    connection->setParam(TGlobal_Library::DefaultCompanyParam, QString::number(Company));
    // The callback is registered before open() so that the session setup runs on this connection
    // once it connects. The lambda can use session without capturing it because session is static.
    connection->setAfterConnect([](Connection &c) { session.runSessionSetup(c); });
    connection->open();
    return connection;
}

// Builds the same server, user, password and company settings as connect, as a block of
// "KEY=value" lines. Each line ends in CR LF, including the last. The path is encoded in the local
// 8-bit encoding, and the password bytes are taken unchanged from the environment.
QByteArray hostBlock(const QString &path)
{
    return "SERVER NAME=sqlite:" + path.toLocal8Bit() + "\r\nUSER NAME=" + UserName + "\r\nPASSWORD="
           + qgetenv("PREEMBARQUE_PASSWORD") + "\r\nDEFAULT COMPANY=" + QByteArray::number(Company) + "\r\n";
}

// Returns the numero values stored under one chave in kerva.clausula_in, sorted ascending. If
// nothing is stored under that key, the list is empty.
QList<qint64> keySet(Connection &connection, int chave)
{
    Query q(&connection);
    q.setSql(u"SELECT numero FROM kerva.clausula_in WHERE chave = :chave ORDER BY numero"_s);
    q.setParam(u"chave"_s, chave, ParamType::Integer);
    QList<qint64> keys;
    for (q.open(); !q.eof(); q.next()) {
        const QVariant v = q.value(0);
        // The column may arrive as a Decimal or as another integer-convertible type. Both become
        // qint64, so keys 5 and 12 give {5, 12} either way.
        keys.append(v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toInt64()
                                                                   : v.toLongLong());
    }
    return keys;
}

// Adds one numero under a key. The two numbers are written straight into the SQL text and run
// through exec.
void addKey(Connection &connection, int chave, qint64 numero)
{
    exec(connection, u"INSERT INTO kerva.clausula_in (chave, numero) VALUES (%1, %2)"_s
                         .arg(chave).arg(numero));
}

// Reads from the query's current row to the end, so the query must already be open. When this
// returns, the query is at eof and a second call gives no rows.
QList<QStringList> rows(Query &query)
{
    QList<QStringList> result;
    // Each cell goes through text(). A row holding 100, a null and 12.345 becomes ["100",
    // "<null>", "12.345"].
    for (; !query.eof(); query.next()) {
        QStringList row;
        for (int i = 0; i < query.fieldCount(); ++i)
            row.append(text(query.value(i)));
        result.append(row);
    }
    return result;
}

// Asks the database's formata_cod_rastreabilidade function for a code and returns the first column
// of its single result row as a string.
QString traceabilityCode(Connection &connection, int company, int sif, const QString &date)
{
    Query q(&connection);
    // The date is put between single quotes in the SQL text, so it is passed as a string literal.
    // The company and sif numbers are written unquoted.
    q.setSql(u"SELECT formata_cod_rastreabilidade(%1, %2, '%3')"_s.arg(company).arg(sif).arg(date));
    q.open();
    return q.value(0).toString();
}

// Runs SQL on the connection's raw SQLite handle instead of through Query, so one string may hold
// several statements. Any SQLite failure becomes a ModuleError that carries SQLite's message.
void exec(Connection &connection, const QString &sql)
{
    sqlite3 *db = connection.sqliteHandle();
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        // The message buffer belongs to SQLite and is freed with sqlite3_free. It is copied into a
        // QString first, so the exception still holds the text after the buffer is gone.
        sqlite3_free(error);
        throw ModuleError(message);
    }
}

} // namespace reportfixture
