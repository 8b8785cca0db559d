// Reads a plant database back and describes what a report run can select in it.
#include "plantdb/demosummary.h"

#include "common/moduleerror.h"
#include "plantdb/oracleformat.h"
#include "plantdb/plantsession.h"
#include "plantdb/sqlitestatement.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace plantdb {

namespace {

// Turns a stored date text into dd/MM/yyyy, adding the time only when it is not midnight; text
// that does not parse is returned unchanged.
QString shownDate(const QString &stored)
{
    const auto dt = OracleFormat::parseDateText(stored);
    if (!dt)
        return stored;
    QString out = dt->toString(u"dd/MM/yyyy"_s);
    if (dt->time() != QTime(0, 0))
        out += dt->toString(u" HH:mm:ss"_s);
    return out;
}

QString companies(sqlite3 *db, const QString &userName)
{
    QString out = u"Empresas:\n"_s;
    // The EXISTS column is 1 when the user has a permission row for the company and 0 otherwise,
    // and it picks the visible or not visible label.
    SqliteStatement rows(db,
        "SELECT e.codigo_empresa, e.razao_social, e.cidade || '-' || e.uf, e.sif,"
        " EXISTS (SELECT 1 FROM kerva_permissao_empresa k"
        "         WHERE k.usuario = ?1 AND k.codigo_empresa = e.codigo_empresa)"
        " FROM empresa e ORDER BY e.codigo_empresa");
    rows.bind(1, userName);
    while (rows.step()) {
        // Width 3 right-aligns the company code with spaces, so codes 1 and 7 line up.
        out += u"  %1  %2 (%3, SIF %4)  %5\n"_s.arg(rows.int64(0), 3)
                   .arg(rows.text(1), rows.text(2), rows.text(3),
                        rows.int64(4) ? u"visível para "_s + userName
                                           : u"NÃO visível para "_s + userName);
    }
    return out;
}

QString destinations(sqlite3 *db)
{
    QString out = u"Destinos com pedidos (id, nome, tipo):\n"_s;
    // A destination is listed only when a sales order to it has at least one order item.
    SqliteStatement rows(db,
        "SELECT d.id_destino_abate, d.descricao, d.tipo_destino FROM destino_abate d"
        " WHERE EXISTS (SELECT 1 FROM ordem_venda ov JOIN item_pedido ip"
        "               ON ip.id_ordem_venda = ov.id_ordem_venda"
        "               WHERE ov.id_destino_abate = d.id_destino_abate)"
        " ORDER BY d.id_destino_abate");
    while (rows.step()) {
        out += u"  %1  %2  tipo %3\n"_s.arg(rows.int64(0), 3)
                   .arg(rows.text(1), rows.text(2));
    }
    return out;
}

// One line per invoicing date, with its orders per company.
QString invoicingDates(sqlite3 *db)
{
    QString out = u"Datas de faturamento com pedidos:\n"_s;
    SqliteStatement rows(db,
        "SELECT data_faturamento, codigo_empresa, count(*) FROM pedido"
        " GROUP BY data_faturamento, codigo_empresa ORDER BY data_faturamento, codigo_empresa");
    // Starts null, so the first date gets no leading newline; each later change of date starts a
    // new line, and rows of the same date append their company counts.
    QString current;
    while (rows.step()) {
        const QString date = rows.text(0);
        if (date != current) {
            out += (current.isNull() ? u""_s : u"\n"_s) + u"  "_s + shownDate(date);
            // A stored text whose last eight characters are not 00:00:00 carries a time of day,
            // and the note says that no date selection picks it.
            if (date.right(8) != u"00:00:00"_s)
                out += u" (gravada com hora: nenhuma data a seleciona)"_s;
            out += u":"_s;
            current = date;
        }
        out += u" empresa %1: %2 %3;"_s.arg(rows.int64(1)).arg(rows.int64(2))
                   .arg(rows.int64(2) == 1 ? u"pedido"_s : u"pedidos"_s);
    }
    return out + u"\n"_s;
}

// The company, date and destination with the most boxes: the fullest report to try.
QString heaviestDay(sqlite3 *db)
{
    // count(*) counts the joined item_pedido_lote rows, that is the allocated boxes; orders
    // without a destination drop out through the inner join, and when two groups tie, LIMIT 1
    // keeps either one.
    SqliteStatement rows(db,
        "SELECT p.codigo_empresa, p.data_faturamento, d.id_destino_abate, d.descricao,"
        " count(DISTINCT p.sequencial_pedido), count(*)"
        " FROM pedido p JOIN item_pedido ip ON ip.sequencial_pedido = p.sequencial_pedido"
        " JOIN ordem_venda ov ON ov.id_ordem_venda = ip.id_ordem_venda"
        " JOIN destino_abate d ON d.id_destino_abate = ov.id_destino_abate"
        " JOIN item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
        " GROUP BY 1, 2, 3 ORDER BY 6 DESC LIMIT 1");
    // Without any order that has allocated boxes, this section is empty.
    if (!rows.step())
        return {};
    return u"Dia de maior expedição: empresa %1, %2, destino %3 (%4): %5 pedidos, %6 caixas\n"_s
        .arg(rows.int64(0))
        .arg(shownDate(rows.text(1)))
        .arg(rows.text(3))
        .arg(rows.int64(2))
        .arg(rows.int64(4))
        .arg(rows.int64(5));
}

} // namespace

QString DemoSummary::describe(const QString &path, const QString &user)
{
    // The file check runs before anything is opened, so a missing or invalid path fails without
    // creating anything.
    checkDatabaseFile(path);
    sqlite3 *db = nullptr;
    QString out;
    const QString userName = normalizedUserName(user);
    try {
        // Read-write although it only reads: the last handle to close a WAL file removes
        // its -wal and -shm files, which a read-only one leaves behind.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            throw ModuleError(path + u": "_s + sqliteMessage(db));
        // Sections are added in this fixed order; if any query throws, the handle is closed and
        // nothing is returned.
        out = companies(db, userName) + destinations(db) + invoicingDates(db) + heaviestDay(db);
    } catch (const ModuleError &) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
    // The login hint gives the absolute path, so it works from any working directory.
    out += u"Para entrar: servidor \"sqlite:%1\", usuário \"%2\", senha: o valor de"
           " PREEMBARQUE_PASSWORD\n"_s.arg(QFileInfo(path).absoluteFilePath(), userName);
    return out;
}

} // namespace plantdb
