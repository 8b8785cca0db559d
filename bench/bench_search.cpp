// Benchmark: the search dialog over a 100,000-row query on the embedded engine (offscreen),
// from Open to the first painted grid rows and per search, beside the same statements
// fetched bare through the sqlite3 library in the same run. Prints medians and ranges.
// Usage: bench_search [ROWS] [RUNS]; passwords of the throw-away database come from
// PREEMBARQUE_PASSWORD and PREEMBARQUE_ROLE_PASSWORD.
#include "benchreport.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/connection.h"
#include "data/datasetprovider.h"
#include "data/query.h"
#include "framework/tdbgrid.h"
#include "plantdb/plantsession.h"
#include "search/tf_pesquisaglobal7.h"
#include "session/tglobal_library.h"

#include <QApplication>
#include <QDate>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The statement handed to the dialog's Open. Each run fails unless the statement the dialog
// searched with equals kSearchSql character for character, so a change here means changing both
// constants below.
const char *const kCallerSql =
    "SELECT CODIGO, DESCRICAO, CIDADE, CADASTRO, VALOR FROM pesquisa_bench";

// The statements the dialog runs, written out so the floor runs none of the project's code.
const char *const kOpenSql = "SELECT * FROM (\n"
                             "SELECT CODIGO, DESCRICAO, CIDADE, CADASTRO, VALOR FROM pesquisa_bench\n"
                             ")\n"
                             "/* Clausula WHERE */\n"
                             "/* Clausula ORDER BY */";
// The loop's settings (the upper-case radio, the combo's third entry and the word "produto") have
// to produce this exact text. Every generated description starts with "Produto", so every row
// matches and searchRows equals the row count.
const char *const kSearchSql = "SELECT * FROM (\n"
                               "SELECT CODIGO, DESCRICAO, CIDADE, CADASTRO, VALOR FROM pesquisa_bench\n"
                               ")\n"
                               "/* Clausula WHERE */\n"
                               "WHERE Upper(\"DESCRICAO\") LIKE '%PRODUTO%'\n"
                               "/* Clausula ORDER BY */";

// Turns any non-OK sqlite3 result into a ModuleError carrying the handle's message. Setup failures
// therefore end in main's single catch with exit code 1.
void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// Creates and fills pesquisa_bench in a file that must already exist. It is opened read-write
// without the create flag, so main calls this only after createPlantDatabase.
void fillTable(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr));
    // The guard closes the handle on every way out, including the throws from check and from the
    // insert loop.
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    // The trailing BEGIN opens one transaction that spans all inserts until the COMMIT below, so
    // there is not one commit per row.
    check(db, sqlite3_exec(db,
                           "CREATE TABLE pesquisa_bench (CODIGO NUMBER(10,0) NOT NULL,"
                           " DESCRICAO VARCHAR2(60), CIDADE VARCHAR2(40), CADASTRO DATE,"
                           " VALOR NUMBER(10,3)); BEGIN",
                           nullptr, nullptr, nullptr));
    sqlite3_stmt *insert = nullptr;
    // Prepared once and reused: each row rebinds the five parameters and resets the statement
    // after its step.
    check(db, sqlite3_prepare_v2(db, "INSERT INTO pesquisa_bench VALUES (?1, ?2, ?3, ?4, ?5)", -1,
                                 &insert, nullptr));
    static const char *const cities[] = {"Chapecó", "Concórdia", "Joaçaba", "Xanxerê", "São Paulo"};
    for (int i = 1; i <= rows; ++i) {
        // Row 7 gives "Produto 000007 ação de corte 7", city cities[2], date 2024-01-08 00:00:00
        // and value 0.875. Description and date are bytes of per-row temporaries, hence
        // SQLITE_TRANSIENT. The cities live in a static array and can be bound as SQLITE_STATIC.
        const QByteArray description =
            u"Produto %1 ação de corte %2"_s.arg(i, 6, 10, QLatin1Char('0')).arg(i % 97).toUtf8();
        const QByteArray date = QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate).toUtf8()
                                + " 00:00:00";
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_text(insert, 2, description.constData(), int(description.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, cities[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, (i % 10000) / 8.0);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw ModuleError(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

// Reads every value of every row; returns the rows read.
qint64 fetchBare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr));
    qint64 rows = 0;
    double sink = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sink += double(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                sink += sqlite3_column_double(stmt, c);
                break;
            default:
                // Text and any other type add their byte count after the text is fetched, so every
                // column of every row is actually read.
                sink += sqlite3_column_bytes(stmt, c) * (sqlite3_column_text(stmt, c) != nullptr);
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    // No value in pesquisa_bench is negative, so this returns the row count. The test ties the
    // result to every value read.
    return sink < 0 ? -1 : rows;
}

// Milliseconds of one measure, one sample per counted run. main adds at least five samples before
// median or text is used.
struct Series
{
    QList<double> ms;
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        // Sorting a copy leaves ms in run order. For example, {3, 1, 2, 4} sorts to 1, 2, 3, 4,
        // and the median is (2 + 3) / 2 = 2.5. With five samples it is the third smallest.
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
    QString text() const
    {
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        // Prints as "median (min–max)" with one decimal, for example "12.3 (11.8–14.0)".
        return u"%1 (%2–%3)"_s.arg(median(), 0, 'f', 1).arg(*lo, 0, 'f', 1).arg(*hi, 0, 'f', 1);
    }
};

// Ends when the grid has painted rows: the stopwatch is read right after that paint.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(TF_PesquisaGlobal7 *dialog) : m_dialog(dialog)
    {
        // Filters the viewport, where an item view's rows are painted, not the grid widget itself.
        dialog->DBGrid1->viewport()->installEventFilter(this);
    }
    std::function<void()> painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Paints with no callback pending or with an empty model are let through untimed. This
        // keeps an empty first paint of the grid from stopping the Open clock.
        if (event->type() == QEvent::Paint && painted && m_dialog->DBGrid1->model()->rowCount() > 0) {
            // The view paints after this filter; the zero timer runs once it has.
            QTimer::singleShot(0, this, [this] {
                // exchange clears the callback before calling it. Several paints queued in one run
                // therefore call it only once, and nothing fires again until main sets the next
                // run's callback.
                if (auto done = std::exchange(painted, nullptr))
                    done();
            });
        }
        // Returning false lets the viewport still receive and handle its paint.
        return false;
    }

private:
    TF_PesquisaGlobal7 *m_dialog;
};

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    // Text that is not a number reads as 0. ROWS is raised to at least 1 and RUNS to at least 5;
    // for example, "bench_search 1000 3" still counts five runs.
    const int runs = argc > 2 ? std::max(5, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    const QString password = qEnvironmentVariable("PREEMBARQUE_PASSWORD");
    const QString rolePassword = qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD");
    if (password.isEmpty() || rolePassword.isEmpty()) {
        QTextStream(stderr) << "bench_search: set PREEMBARQUE_PASSWORD and PREEMBARQUE_ROLE_PASSWORD\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"search.db"_s);
    sqlite3 *bare = nullptr;
    try {
        // Must come before fillTable, which needs the database file to exist.
        plantdb::createPlantDatabase(path, u"bench"_s, password, rolePassword, {1});
        fillTable(path, rows);
        // A second, read-only handle kept only for the bare floor. It stays open across all runs,
        // so no connection cost enters the bare times.
        check(bare, sqlite3_open_v2(QFile::encodeName(path).constData(), &bare,
                                    SQLITE_OPEN_READONLY, nullptr));

        TGlobal_Library library;
        // Global_Library points at this library while the dialog and the data layer run. It is
        // cleared at the end of the try block and in the catch.
        Global_Library = &library;
        library.DBXConnection.setDatabase(u"sqlite:"_s + path);
        library.DBXConnection.setUserName(u"bench"_s);
        library.DBXConnection.setPassword(password);
        library.DBXConnection.setParam(TGlobal_Library::DefaultCompanyParam, u"1"_s);
        library.DBXConnection.open();
        TF_PesquisaGlobal7 dialog;
        FirstPaint firstPaint(&dialog);

        // These bare row counts are the expected counts that the data layer and the dialog are
        // checked against in every run.
        const qint64 openRows = fetchBare(bare, kOpenSql);
        const qint64 searchRows = fetchBare(bare, kSearchSql);
        // The data layer alone over the same statement, to tell its share from the window's.
        Query layerQuery(&library.DBXConnection);
        DataSetProvider layerProvider(&layerQuery);
        ClientDataSet layerData;
        layerData.setProvider(&layerProvider);
        layerData.setCommandText(QString::fromUtf8(kOpenSql));

        Series bareOpen, bareSearch, layer, open, search;
        QString error;
        for (int run = 0; run <= runs; ++run) {  // run 0 warms the caches and is not counted
            Stopwatch b;
            fetchBare(bare, kOpenSql);
            const double bareOpenMs = b.seconds() * 1000;
            Stopwatch bs;
            fetchBare(bare, kSearchSql);
            const double bareSearchMs = bs.seconds() * 1000;

            Stopwatch l;
            layerData.open();
            const double layerMs = l.seconds() * 1000;
            // A different row count aborts the whole benchmark rather than recording a time.
            if (layerData.recordCount() != openRows)
                throw ModuleError(u"the data layer read another number of rows than the floor"_s);
            layerData.close();

            double openMs = 0, searchMs = 0;
            Stopwatch o;
            // Runs from FirstPaint's timer once the opened dialog has painted rows. It stops the
            // Open clock, sets up the search, times the search through a forced repaint, checks
            // the result against the floor and closes the dialog. Errors are stored rather than
            // thrown out of the timer.
            firstPaint.painted = [&] {
                openMs = o.seconds() * 1000;
                dialog.RadioMaiuscula->setChecked(true);
                dialog.ComboBox2->setCurrentIndex(2);  // Contendo
                dialog.Word_Search->setText(u"produto"_s);
                Stopwatch s;
                try {
                    dialog.B_LocalizaClick();
                } catch (const SilentAbort &) {
                    // Several rows: the search ends as it does from a button.
                } catch (const ModuleError &e) {
                    error = e.message();
                }
                // repaint paints at once, so searchMs covers painting the found rows and not only
                // the fetch.
                dialog.DBGrid1->viewport()->repaint();
                searchMs = s.seconds() * 1000;
                if (dialog.query->text() != QString::fromUtf8(kSearchSql))
                    error = u"the dialog ran another statement than the floor: "_s + dialog.query->text();
                else if (dialog.cdsMain->recordCount() != searchRows)
                    error = u"the dialog found another number of rows than the floor"_s;
                dialog.reject();
            };
            // The callback is set before Open is called; what it leaves in error is checked as
            // soon as Open returns.
            dialog.Open(QString::fromUtf8(kCallerSql), 1, 2, 3, pgWordSearch, QString());
            if (!error.isEmpty())
                throw ModuleError(error);
            // The warm-up run is still checked for errors, but its times are dropped.
            if (run == 0)
                continue;
            bareOpen.ms << bareOpenMs;
            bareSearch.ms << bareSearchMs;
            layer.ms << layerMs;
            open.ms << openMs;
            search.ms << searchMs;
        }
        Global_Library = nullptr;

        const QString name = u"search dialog, %1 rows"_s.arg(openRows);
        reportMeasure(name, u"runs"_s, QString::number(runs));
        reportMeasure(name, u"bare sqlite3 fetch, median (range) ms"_s, bareOpen.text());
        reportMeasure(name, u"data layer fetch (no window), median (range) ms"_s, layer.text());
        reportMeasure(name, u"Open to first painted rows, median (range) ms"_s, open.text());
        // A ratio of medians: for example, 120 ms against 40 ms bare prints 3.00.
        reportMeasure(name, u"Open / bare"_s, QString::number(open.median() / bareOpen.median(), 'f', 2));
        reportMeasure(name, u"rows found by the search"_s, QString::number(searchRows));
        reportMeasure(name, u"bare sqlite3 search, median (range) ms"_s, bareSearch.text());
        reportMeasure(name, u"search to painted rows, median (range) ms"_s, search.text());
        reportMeasure(name, u"search / bare"_s,
                      QString::number(search.median() / bareSearch.median(), 'f', 2));
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_search: " << e.message() << '\n';
        Global_Library = nullptr;
        // bare is closed on both exits. sqlite3_close on a null handle does nothing, so an early
        // failure before the open is also covered.
        sqlite3_close(bare);
        return 1;
    }
    sqlite3_close(bare);
    return 0;
}
