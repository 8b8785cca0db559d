// Benchmark: the lookup search dialog on the embedded engine (offscreen). Open to the first
// painted rows over a 1,000,000-row query in server mode (packets of 100) and in memory
// mode, and the in-memory filter's time per keystroke over 100,000 rows, beside the floor
// measured in the same run: the same statements through the bare sqlite3 library and a
// bare C++ loop over the same values. Prints medians and ranges.
// Usage: bench_lookup [ROWS] [FILTER_ROWS] [RUNS]; passwords of the throw-away database
// come from PREEMBARQUE_PASSWORD and PREEMBARQUE_ROLE_PASSWORD.
#include "benchreport.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/connection.h"
#include "data/query.h"
#include "plantdb/plantsession.h"
#include "search/tf_pesquisaglobal_kv.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The dialog is given this statement, which reads the first `rows` codes. fillTable numbers codigo
// from 1 to the table's size, so with the same `rows` the statement returns exactly `rows` rows.
QString callerSql(int rows)
{
    return u"SELECT codigo \"Código\", nome \"Nome\" FROM lookup_bench WHERE codigo <= %1"_s.arg(rows);
}

// The statements the dialog runs, written out so the floor runs none of the project's code.
QByteArray serverStatement(int rows)
{
    // openToFirstPaint compares the dialog's statement byte for byte with this text, so any change
    // to its spacing, line breaks or marker comments makes every server-mode run throw.
    return "SELECT * FROM (\n" + callerSql(rows).toUtf8()
           + "\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */";
}

QByteArray memoryStatement(int rows)
{
    // The aliases are gone here and the double spaces they leave stay. The text has to match what
    // the dialog runs in memory mode byte for byte, or openToFirstPaint throws.
    return "SELECT * FROM (\nSELECT codigo , nome  FROM lookup_bench WHERE codigo <= "
           + QByteArray::number(rows) + "\n)";
}

// Any code other than SQLITE_OK becomes a ModuleError carrying the handle's last message, which
// unwinds to the catch in main.
void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void fillTable(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    // The flags are read-write without SQLITE_OPEN_CREATE, so the file must already exist; main
    // creates it with createPlantDatabase first.
    check(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr));
    // The guard also closes the handle when a check throws partway through.
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    // The table is created and a transaction opened in one exec, so every insert lands in a single
    // commit below and not in one commit per row.
    check(db, sqlite3_exec(db,
                           "CREATE TABLE lookup_bench (codigo NUMBER(8,0) NOT NULL, nome VARCHAR2(60));"
                           " BEGIN",
                           nullptr, nullptr, nullptr));
    sqlite3_stmt *insert = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO lookup_bench VALUES (?1, ?2)", -1, &insert, nullptr));
    static const char *const cities[] = {"CHAPECÓ", "CONCÓRDIA", "JOAÇABA", "XANXERÊ", "SÃO PAULO"};
    for (int i = 1; i <= rows; ++i) {
        // For i = 12 this gives "CLIENTE 0000012 JOAÇABA", because 12 % 5 = 2. The zero-padded
        // number is where the keystroke needles "1", "12" and "123" find their matches.
        const QByteArray name = "CLIENTE " + QByteArray::number(i).rightJustified(7, '0') + ' ' + cities[i % 5];
        sqlite3_bind_int64(insert, 1, i);
        // SQLITE_TRANSIENT makes sqlite copy the text, since `name` is destroyed at the end of
        // each iteration.
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
        // The reset lets the same prepared statement be stepped again for the next row's bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

// Steps `sql` for at most `limit` rows (all when negative), reading every value; each
// name read is appended to `names` when given. Returns the rows read.
qint64 fetchBare(sqlite3 *db, const QByteArray &sql, qint64 limit, std::vector<QString> *names = nullptr)
{
    sqlite3_stmt *stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr));
    qint64 rows = 0;
    double sink = 0;
    // The limit is tested before stepping, so a limit of 100 steps exactly 100 rows when that many
    // exist.
    while ((limit < 0 || rows < limit) && sqlite3_step(stmt) == SQLITE_ROW) {
        // The values go into `sink` so the reads do real work. Returning -1 only when `sink` is
        // negative ties the result to it; codes and byte counts are never negative here.
        sink += double(sqlite3_column_int64(stmt, 0));
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        const int bytes = sqlite3_column_bytes(stmt, 1);
        sink += bytes;
        if (names)
            names->push_back(QString::fromUtf8(text, bytes));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return sink < 0 ? -1 : rows;
}

// The times of one measure, in milliseconds, one entry per counted run.
struct Series
{
    QList<double> ms;
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        // For an even count the two middle values are averaged: {3, 1, 2, 4} sorts to 1, 2, 3, 4
        // and gives 2.5.
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
    QString text() const
    {
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        // Medians under 10 ms get two decimals and larger ones get one, so 4.567 prints as "4.57"
        // and 45.67 prints as "45.7".
        const int places = median() < 10 ? 2 : 1;
        return u"%1 (%2–%3)"_s.arg(median(), 0, 'f', places).arg(*lo, 0, 'f', places).arg(*hi, 0, 'f', places);
    }
};

// Calls `painted` once the grid has painted rows, right after that paint.
class FirstPaint : public QObject
{
public:
    FirstPaint(TF_PesquisaGlobal_kv *dialog, std::function<void()> painted)
        : m_dialog(dialog), m_painted(std::move(painted))
    {
        // The filter goes on the viewport because that is where the table view receives its paint
        // events.
        dialog->cxGrid1DBTableView1->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Paints of an empty grid are ignored, and so are paints after the callback has run and
        // been cleared.
        if (event->type() == QEvent::Paint && m_painted
            && m_dialog->cxGrid1DBTableView1->model()->rowCount() > 0) {
            // The view paints after this filter; the zero timer runs once it has.
            QTimer::singleShot(0, this, [this] {
                // The callback is cleared before it is called, so when several paints have queued
                // timers only the first one calls it.
                if (auto done = std::exchange(m_painted, nullptr))
                    done();
            });
        }
        // Returning false lets the view paint as usual.
        return false;
    }

private:
    TF_PesquisaGlobal_kv *m_dialog;
    std::function<void()> m_painted;
};

// Open to the first painted rows, in milliseconds; `whileShown` runs before the dialog
// is cancelled.
double openToFirstPaint(Connection &connection, int rows, int packet, const QByteArray &expected,
                        const std::function<void(TF_PesquisaGlobal_kv &)> &whileShown = {})
{
    TF_PesquisaGlobal_kv dialog;
    dialog.qryPesquisa->setConnection(&connection);
    double ms = -1;
    QString error;
    // The clock starts after the dialog is built, so its construction is not in the measured time.
    Stopwatch watch;
    FirstPaint paint(&dialog, [&] {
        ms = watch.seconds() * 1000;
        // A mismatch is only recorded here and is thrown after Open returns, outside the dialog's
        // callback.
        if (dialog.qryPesquisa->text().toUtf8() != expected)
            error = u"the dialog ran another statement than the floor: "_s + dialog.qryPesquisa->text();
        else if (whileShown)
            whileShown(dialog);
        // Rejecting ends the dialog's run, which lets Open return.
        dialog.reject();
    });
    // Should no paint come, the run ends all the same.
    QTimer::singleShot(600000, &dialog, [&dialog] { dialog.reject(); });
    // `packet` is 100 when main measures server mode and -1 when it measures memory mode.
    dialog.Open(callerSql(rows), 1, 2, 3, pgWordSearch, packet, QString());
    if (!error.isEmpty())
        throw ModuleError(error);
    // `ms` is still -1 when the callback never ran, for example when the timeout rejected the
    // dialog.
    if (ms < 0)
        throw ModuleError(u"the grid painted no rows"_s);
    return ms;
}

void typeKey(QLineEdit *edit, QChar c)
{
    // The key code is taken from the digit, so '3' gives Qt::Key_0 + 3. Only digits map correctly,
    // and every needle is made of digits.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
    // sendEvent delivers at once, so the time around typeKey covers the line edit's handling of
    // both events but nothing it queues for later.
    QCoreApplication::sendEvent(edit, &press);
    QCoreApplication::sendEvent(edit, &release);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is only the default, so a platform set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Input that is not a number reads as 0, and the floor then makes it 1000. An argument of
    // "500" also gives 1000.
    const int rows = argc > 1 ? std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 1000000;
    // The filter size is held between 1000 and `rows`, since the filter reads a prefix of the
    // table.
    const int filterRows = argc > 2 ? std::clamp(QString::fromLocal8Bit(argv[2]).toInt(), 1000, rows) : 100000;
    // A run count below 3 is raised to 3.
    const int runs = argc > 3 ? std::max(3, QString::fromLocal8Bit(argv[3]).toInt()) : 5;
    const QString password = qEnvironmentVariable("PREEMBARQUE_PASSWORD");
    const QString rolePassword = qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD");
    if (password.isEmpty() || rolePassword.isEmpty()) {
        QTextStream(stderr) << "bench_lookup: set PREEMBARQUE_PASSWORD and PREEMBARQUE_ROLE_PASSWORD\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lookup.db"_s);
    sqlite3 *bare = nullptr;
    try {
        plantdb::createPlantDatabase(path, u"bench"_s, password, rolePassword, {1});
        fillTable(path, rows);
        // The bare read-only handle is opened only after the rows are committed.
        check(bare, sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READONLY, nullptr));
        Connection connection;
        connection.setDatabase(u"sqlite:"_s + path);
        connection.setUserName(u"bench"_s);
        connection.setPassword(password);
        connection.open();

        // Open to the first painted rows, both modes, beside the bare statements.
        const QByteArray serverSql = serverStatement(rows);
        const QByteArray memorySql = memoryStatement(rows);
        Series bareFirst, bareAll, server, memory;
        // The loop makes runs + 1 passes; the uncounted pass still runs every step, so both paths
        // start warm.
        for (int run = 0; run <= runs; ++run) {  // run 0 warms the caches and is not counted
            Stopwatch bf;
            // The bare floor for server mode reads the first 100 rows, the same size as the
            // dialog's packet.
            fetchBare(bare, serverSql, 100);
            const double bareFirstMs = bf.seconds() * 1000;
            Stopwatch ba;
            const qint64 all = fetchBare(bare, memorySql, -1);
            const double bareAllMs = ba.seconds() * 1000;
            if (all != rows)
                throw ModuleError(u"the floor read %1 rows instead of %2"_s.arg(all).arg(rows));
            const double serverMs = openToFirstPaint(connection, rows, 100, serverSql);
            const double memoryMs = openToFirstPaint(connection, rows, -1, memorySql);
            if (run == 0)
                continue;
            bareFirst.ms << bareFirstMs;
            bareAll.ms << bareAllMs;
            server.ms << serverMs;
            memory.ms << memoryMs;
        }
        const QString open = u"lookup dialog, %1 rows"_s.arg(rows);
        reportMeasure(open, u"runs"_s, QString::number(runs));
        reportMeasure(open, u"bare sqlite3, first 100 rows, median (range) ms"_s, bareFirst.text());
        reportMeasure(open, u"bare sqlite3, every row, median (range) ms"_s, bareAll.text());
        reportMeasure(open, u"server mode (packet 100) to first painted rows, median (range) ms"_s, server.text());
        reportMeasure(open, u"memory mode to first painted rows, median (range) ms"_s, memory.text());
        // This is a ratio of the two medians, not a median of per-run ratios.
        reportMeasure(open, u"server / memory (target < 0.05)"_s,
                      QString::number(server.median() / memory.median(), 'f', 4));

        // Keystrokes in memory mode: "1", "12", "123" typed into "Contendo" on the names.
        std::vector<QString> names;
        // The names come in the order the memory statement returns them, which is the order the
        // dialog filters.
        fetchBare(bare, memoryStatement(filterRows), -1, &names);
        const QStringList needles{u"1"_s, u"12"_s, u"123"_s};
        Series keystroke, loop;
        QString error;
        // The settings and keystrokes happen inside the shown dialog, after its first paint and
        // before it is rejected.
        openToFirstPaint(connection, filterRows, -1, memoryStatement(filterRows), [&](TF_PesquisaGlobal_kv &d) {
            d.ComboBox1->setCurrentIndex(1);
            d.ComboBox2->setCurrentIndex(2);
            d.RadioMaiuscula->setChecked(true);
            std::vector<int> matches;
            matches.reserve(names.size());
            // Keystrokes are cheap: several times the runs, for a steadier median.
            for (int run = 0; run <= 4 * runs && error.isEmpty(); ++run) {
                // Clearing the field lets each round type "1", "12" and "123" again from an empty
                // field.
                d.Word_Search->clear();
                for (const QString &needle : needles) {
                    Stopwatch k;
                    // Typing only the needle's last character builds "1", then "12", then "123" in
                    // the field.
                    typeKey(d.Word_Search, needle.back());
                    const double keyMs = k.seconds() * 1000;
                    Stopwatch l;
                    matches.clear();
                    for (int i = 0; i < int(names.size()); ++i) {
                        if (names[size_t(i)].contains(needle))
                            matches.push_back(i);
                    }
                    const double loopMs = l.seconds() * 1000;
                    // The timing counts only if the dialog kept as many records as the loop found.
                    if (qsizetype(matches.size()) != d.cdsPesquisa->recordCount()) {
                        error = u"the dialog kept %1 rows for \"%2\", the loop %3"_s
                                    .arg(d.cdsPesquisa->recordCount())
                                    .arg(needle)
                                    .arg(matches.size());
                        // The break leaves the needle loop, and the outer loop's test on `error`
                        // ends the rounds.
                        break;
                    }
                    if (run == 0)
                        continue;
                    keystroke.ms << keyMs;
                    loop.ms << loopMs;
                }
            }
        });
        if (!error.isEmpty())
            throw ModuleError(error);
        const QString filter = u"lookup filter per keystroke, %1 rows"_s.arg(filterRows);
        reportMeasure(filter, u"keystrokes"_s, QString::number(keystroke.ms.size()));
        reportMeasure(filter, u"bare C++ loop, median (range) ms"_s, loop.text());
        reportMeasure(filter, u"memory-mode filter, median (range) ms"_s, keystroke.text());
        reportMeasure(filter, u"filter / loop (target < 1.5)"_s,
                      QString::number(keystroke.median() / loop.median(), 'f', 2));
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_lookup: " << e.message() << '\n';
        // The bare handle is closed on the error path too; sqlite3_close on a null handle does
        // nothing.
        sqlite3_close(bare);
        return 1;
    }
    sqlite3_close(bare);
    return 0;
}
