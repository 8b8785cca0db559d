// Benchmark: a three-table join with GROUP BY read through the data layer's Query and
// through the bare sqlite3 library, in the same run; prints the median times and ratio of
// the runs, with their range.
// Usage: bench_query PATH [REPETITIONS]; the user is "demo", the password comes from
// PREEMBARQUE_PASSWORD.
#include "benchreport.h"
#include "common/moduleerror.h"
#include "data/connection.h"
#include "data/query.h"

#include <QCoreApplication>
#include <QFile>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

const char *const kSql =
    "SELECT ip.sequencial_item_pedido, pr.descricao, count(*) caixas, sum(ipl.peso) peso"
    " FROM item_pedido ip"
    " JOIN item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
    " JOIN produto pr ON pr.sequencial_produto = ipl.sequencial_produto"
    " GROUP BY ip.sequencial_item_pedido, pr.descricao";

// Reads every value of every row; returns the rows read.
qint64 runBare(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr) != SQLITE_OK)
        throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
    qint64 rows = 0;
    double sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sink += double(sqlite3_column_int64(stmt, 0));
        sink += double(sqlite3_column_bytes(stmt, 1)) * (sqlite3_column_text(stmt, 1) != nullptr);
        sink += double(sqlite3_column_int64(stmt, 2));
        sink += sqlite3_column_double(stmt, 3);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return sink < 0 ? -1 : rows;
}

qint64 runLayer(Connection &conn)
{
    Query q(&conn);
    q.setSql(QString::fromUtf8(kSql));
    q.open();
    qint64 rows = 0;
    double sink = 0;
    while (!q.eof()) {
        for (int i = 0; i < 4; ++i) {
            const QVariant v = q.value(i);
            sink += v.typeId() == QMetaType::QString ? double(v.toString().size()) : v.toDouble();
        }
        q.next();
        ++rows;
    }
    q.close();
    return sink < 0 ? -1 : rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_query PATH [REPETITIONS]\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repetitions = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 7;
    sqlite3 *bare = nullptr;
    try {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK)
            throw ModuleError(QString::fromUtf8(sqlite3_errmsg(bare)));
        Connection conn;
        conn.setDatabase(u"sqlite:"_s + path);
        conn.setUserName(u"demo"_s);
        conn.setPassword(qEnvironmentVariable("PREEMBARQUE_PASSWORD"));
        conn.open();

        // One warm-up each, then alternate so both see the same cache and machine load.
        qint64 rows = runBare(bare);
        if (runLayer(conn) != rows)
            throw ModuleError(u"the data layer read a different number of rows"_s);
        Samples bareMs, layerMs, ratio;
        for (int i = 0; i < repetitions; ++i) {
            Stopwatch b;
            runBare(bare);
            const double bareSeconds = b.seconds();
            Stopwatch l;
            runLayer(conn);
            const double layerSeconds = l.seconds();
            bareMs.add(bareSeconds * 1000);
            layerMs.add(layerSeconds * 1000);
            ratio.add(layerSeconds / bareSeconds);
        }
        const QString name = u"3-table join + GROUP BY"_s;
        reportMeasure(name, u"rows"_s, QString::number(rows));
        reportSamples(name, u"bare sqlite3 (ms)"_s, bareMs, 1);
        reportSamples(name, u"data layer (ms)"_s, layerMs, 1);
        reportSamples(name, u"data layer / bare"_s, ratio, 3);
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_query: " << e.message() << '\n';
        sqlite3_close(bare);
        return 1;
    }
    sqlite3_close(bare);
    return 0;
}
