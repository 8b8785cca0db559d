// Benchmark: writing the demo plant database at a given scale (default 100), beside its
// floor measured in the same run: the same rows, read back beforehand, inserted into a
// file of the same schema through the bare sqlite3 library in one transaction. Each
// figure is the median of five runs with their range.
// Usage: bench_demodb PATH [SCALE]; passwords from PREEMBARQUE_PASSWORD and
// PREEMBARQUE_ROLE_PASSWORD (scripts/bench sets random ones).
#include "benchreport.h"
#include "common/moduleerror.h"
#include "plantdb/demogenerator.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 5;

// Runs one or more SQL statements through sqlite3_exec and turns any failure into a ModuleError.
// SQLite allocates the error text, so it is copied into a QString before sqlite3_free releases it.
void exec(sqlite3 *db, const QByteArray &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw ModuleError(message);
    }
}

// The rows of a database, held in memory: per table its insert statement and its values.
struct Table
{
    // The statement built by readRows, such as INSERT INTO "t" VALUES (?,?,?), with one
    // placeholder for each column of the table.
    QByteArray insert;
    // `types` holds this many entries per row, so a table's row count is types.size() / columns.
    int columns = 0;
    std::vector<int> types;           // per value: SQLITE_INTEGER, _FLOAT, _TEXT, _BLOB or _NULL
    // A text or blob takes two entries, its offset and then its length. For example, the row (7,
    // 'ab') stores 7, then the offset of "ab", then 2.
    std::vector<sqlite3_int64> ints;  // integers, and offsets into `bytes` for texts and blobs
    // The float values in row order. insertRows reads them with a cursor of their own.
    std::vector<double> reals;
    // Every text and blob value of the table, joined with no separator or terminator. Only the
    // offsets and lengths in `ints` mark where each value ends.
    std::string bytes;
};

struct Rows
{
    QList<QByteArray> schema;  // CREATE statements, tables first
    std::vector<Table> tables;
    // The total number of rows across all tables. It is reported beside the generator's own row
    // count, and the two can differ.
    qint64 count = 0;
};

// Reads the schema from sqlite_master, then every row of every table, keeping each cell in the
// type the file holds for that cell rather than the declared column type. insertRows can then
// replay each value with the same bind call.
Rows readRows(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Closes the handle whenever the function returns.
    const auto closer = qScopeGuard([db] { sqlite3_close(db); });
    Rows rows;
    sqlite3_stmt *s = nullptr;
    // The expression type = 'index' is 0 for tables and 1 for indexes, so indexes sort last and
    // rowid keeps creation order within each group. insertRows runs these statements in this
    // order, so each table exists before an index on it is created.
    sqlite3_prepare_v2(db,
                       "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'"
                       " ORDER BY type = 'index', rowid",
                       -1, &s, nullptr);
    QList<QByteArray> tableNames;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Column 2 is the CREATE text. It is copied into a QByteArray before the next step
        // invalidates the pointer.
        rows.schema.append(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
        // Only tables get their rows read. Other schema entries are kept only as statements.
        if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "table") == 0)
            tableNames.append(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
    }
    sqlite3_finalize(s);
    for (const QByteArray &name : std::as_const(tableNames)) {
        Table t;
        const QByteArray select = "SELECT * FROM \"" + name + "\"";
        sqlite3_prepare_v2(db, select.constData(), -1, &s, nullptr);
        t.columns = sqlite3_column_count(s);
        // For 3 columns, "?," repeated gives "?,?,?,", and chopped(1) drops the trailing comma to
        // give "?,?,?".
        t.insert = QByteArray("INSERT INTO \"") + name + "\" VALUES (" + QByteArray("?,").repeated(t.columns).chopped(1) + ")";
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows.count;
            for (int c = 0; c < t.columns; ++c) {
                const int type = sqlite3_column_type(s, c);
                t.types.push_back(type);
                if (type == SQLITE_INTEGER) {
                    t.ints.push_back(sqlite3_column_int64(s, c));
                } else if (type == SQLITE_FLOAT) {
                    t.reals.push_back(sqlite3_column_double(s, c));
                } else if (type != SQLITE_NULL) {
                    // Texts are read as blobs, so their raw bytes come back without conversion. A
                    // zero-length value can give a null pointer, and then nothing is appended.
                    const auto *data = static_cast<const char *>(sqlite3_column_blob(s, c));
                    // The offset is pushed before the append, so it points at the value's first
                    // byte.
                    t.ints.push_back(sqlite3_int64(t.bytes.size()));
                    t.bytes.append(data ? data : "", size_t(sqlite3_column_bytes(s, c)));
                    t.ints.push_back(sqlite3_column_bytes(s, c));
                }
            }
        }
        sqlite3_finalize(s);
        rows.tables.push_back(std::move(t));
    }
    return rows;
}

// Seconds to insert `rows` into a new file of their schema in one transaction.
double insertRows(const Rows &rows, const QString &path)
{
    // Removes the previous run's file, so the CREATE statements do not fail on tables that already
    // exist.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const auto closer = qScopeGuard([db] { sqlite3_close(db); });
    for (const QByteArray &create : rows.schema)
        exec(db, create);
    Stopwatch clock;
    // A negative cache_size is a size in KiB, so -65536 gives a 64 MiB page cache for the timed
    // transaction.
    exec(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = -65536; BEGIN");
    for (const Table &t : rows.tables) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, t.insert.constData(), -1, &s, nullptr);
        // There are three cursors. `value` walks `types`, `integer` walks `ints` and `real` walks
        // `reals`, each advancing in the same order readRows pushed them.
        size_t value = 0, integer = 0, real = 0;
        // Each pass binds and inserts one row of `columns` values. A table with no rows has an
        // empty `types`, so its statement is only prepared and finalized.
        while (value < t.types.size()) {
            for (int c = 1; c <= t.columns; ++c, ++value) {
                switch (t.types[value]) {
                case SQLITE_INTEGER:
                    sqlite3_bind_int64(s, c, t.ints[integer++]);
                    break;
                case SQLITE_FLOAT:
                    sqlite3_bind_double(s, c, t.reals[real++]);
                    break;
                case SQLITE_TEXT:
                    // SQLITE_STATIC tells SQLite not to copy the bytes. They belong to `rows`,
                    // which is const and outlives the statement.
                    sqlite3_bind_text(s, c, t.bytes.data() + t.ints[integer], int(t.ints[integer + 1]), SQLITE_STATIC);
                    integer += 2;
                    break;
                case SQLITE_BLOB:
                    sqlite3_bind_blob(s, c, t.bytes.data() + t.ints[integer], int(t.ints[integer + 1]), SQLITE_STATIC);
                    integer += 2;
                    break;
                default:
                    // NULL values pushed nothing into `ints` or `reals`, so no cursor moves here.
                    sqlite3_bind_null(s, c);
                }
            }
            if (sqlite3_step(s) != SQLITE_DONE)
                throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
            // Resets the statement so it can run again with the next row. Every column is rebound
            // on each pass, so the old bindings need no clearing.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    // The commit is inside the timing, so the floor includes writing the file out.
    exec(db, "COMMIT");
    return clock.seconds();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_demodb PATH [SCALE]\n";
        return 2;
    }
    plantdb::DemoOptions o;
    o.path = QString::fromLocal8Bit(argv[1]);
    // QString::toInt returns 0 when SCALE is not a number.
    o.scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;
    o.password = qEnvironmentVariable("PREEMBARQUE_PASSWORD");
    o.rolePassword = qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD");
    // The scratch and floor files sit beside PATH. PATH itself keeps the first generated file.
    const QString scratch = o.path + u".run"_s, floorPath = o.path + u".floor"_s;
    // On every exit, including the error return, this removes the scratch and floor files together
    // with their journal, WAL and shared-memory files.
    const auto cleanup = qScopeGuard([&] {
        for (const QString &p : {scratch, floorPath})
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(p + QLatin1StringView(suffix));
    });
    try {
        // The file the other benchmarks use, then runs that are timed.
        plantdb::DemoGenerator first(o);
        // This generation is untimed. Its file supplies the rows for the floor and the reported
        // file size.
        first.run();
        const Rows rows = readRows(o.path);
        Samples generated, bare, ratio;
        for (int run = 0; run < kRuns; ++run) {
            // Every timed run starts with no scratch file, just like the first run.
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(scratch + QLatin1StringView(suffix));
            // The copy keeps the scale and passwords and changes only the path.
            plantdb::DemoOptions again = o;
            again.path = scratch;
            plantdb::DemoGenerator generator(again);
            Stopwatch clock;
            generator.run();
            const double seconds = clock.seconds();
            // The floor is measured right after each generator run, so each ratio pairs the two
            // figures of one run. For example, 12 s against 4 s gives 3.0.
            const double floor = insertRows(rows, floorPath);
            generated.add(seconds);
            bare.add(floor);
            ratio.add(seconds / floor);
        }
        const QString name = u"demo-db scale "_s + QString::number(o.scale);
        reportMeasure(name, u"rows (plant rows written / rows in the file)"_s,
                      u"%1 / %2"_s.arg(first.rowCount()).arg(rows.count));
        reportSamples(name, u"generator, s"_s, generated, 2);
        reportSamples(name, u"floor: same rows via sqlite3 in one transaction, s"_s, bare, 2);
        reportSamples(name, u"generator / floor"_s, ratio, 2);
        // Truncates the rate to a whole number. For example, 1,000,000 rows with an 8 s median
        // gives 125000.
        reportMeasure(name, u"rows per second (median run)"_s, QString::number(qint64(first.rowCount() / generated.median())));
        reportMeasure(name, u"file size (MiB)"_s,
                      QString::number(double(QFileInfo(o.path).size()) / (1024.0 * 1024.0), 'f', 1));
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_demodb: " << e.message() << '\n';
        // Errors from the generator, exec or insertRows end with exit code 1. A usage error ends
        // with 2.
        return 1;
    }
    return 0;
}
