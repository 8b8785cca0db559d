// Benchmark: the whole R213 run through the module's C interface (key sets, report rows,
// per-product records, layout, PDF) for the heaviest shipping day of a demo database,
// beside the floor measured in the same run: the same statements through the bare
// sqlite3 library, and the same page model drawn straight into QPdfWriter.
// Usage: bench_report PATH (a demo database, e.g. scale 100); user "demo", password from
// PREEMBARQUE_PASSWORD, role password from PREEMBARQUE_ROLE_PASSWORD.
#include "benchreport.h"
#include "common/moduleerror.h"
#include "module/preembarque.h"
#include "plantdb/demosummary.h"
#include "plantdb/plantsession.h"
#include "printing/pagemodel.h"
#include "printing/pagerenderer.h"
#include "printing/reportarchive.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>
#include <sys/resource.h>
#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

struct Day
{
    int company = 1;
    QString date;
    int destination = 1;
};

Day heaviestDay(const QString &path)
{
    const QString summary = plantdb::DemoSummary::describe(path, u"demo"_s);
    static const QRegularExpression re(u"Heaviest shipping day: company (\\d+), ([0-9/]+), destination .*\\((\\d+)\\):"_s);
    const QRegularExpressionMatch m = re.match(summary);
    if (!m.hasMatch())
        throw ModuleError(u"The database has no shipping day to report."_s);
    return {m.captured(1).toInt(), m.captured(2), m.captured(3).toInt()};
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString statementText(const char *name)
{
    QFile f(QString::fromUtf8(PE_REPORT_SQL_DIR) + u"/"_s + QString::fromLatin1(name) + u".sql"_s);
    if (!f.open(QIODevice::ReadOnly))
        throw ModuleError(u"Cannot read "_s + f.fileName());
    return QString::fromUtf8(f.readAll());
}

// The statements on a bare handle: parameters bound by name without case, every
// statement of the text run in turn, every column of every row read.
class Bare
{
public:
    explicit Bare(sqlite3 *db) : m_db(db) {}

    qint64 run(const QString &sql, const QHash<QString, QVariant> &params, QList<QVariantList> *rows = nullptr)
    {
        const QByteArray text = sql.toUtf8();
        const char *tail = text.constData();
        qint64 count = 0;
        while (tail && *tail) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(m_db, tail, -1, &stmt, &tail) != SQLITE_OK)
                throw ModuleError(QString::fromUtf8(sqlite3_errmsg(m_db)));
            if (!stmt)
                continue;
            for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
                const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i)).mid(1).toLower();
                const QVariant v = params.value(name);
                if (v.typeId() == QMetaType::QString)
                    sqlite3_bind_text(stmt, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
                else
                    sqlite3_bind_double(stmt, i, v.toDouble());
            }
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                ++count;
                QVariantList row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                    if (rows)
                        row.append(t ? QString::fromUtf8(t) : QString());
                }
                if (rows)
                    rows->append(row);
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                throw ModuleError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        return count;
    }

private:
    sqlite3 *m_db;
};

// The floor's statements: key sets, report rows, then the records once per product.
double floorStatements(const QString &path, const Day &day, int *rowsOut, int *productsOut)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto closer = qScopeGuard([db] { sqlite3_close(db); });
    plantdb::prepareSession(db, path, u"demo"_s, qEnvironmentVariable("PREEMBARQUE_PASSWORD"));
    Bare bare(db);
    bare.run(u"select kerva_set_role(:senha)"_s, {{u"senha"_s, qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD")}});
    bare.run(u"select kerva_set_nls_parameters()"_s, {});
    bare.run(u"select kerva_set_empresa(:e)"_s, {{u"e"_s, day.company}});

    const QString insereOP = statementText("q_insereop"), insereRA = statementText("q_insereregistroabate");
    const QString relatorio = statementText("q_relatorio"), registros = statementText("q_registros");
    const QHash<QString, QVariant> selection = {
        {u"codigo_empresa"_s, day.company},
        {u"data"_s, QDate::fromString(day.date, u"dd/MM/yyyy"_s).toString(u"yyyy-MM-dd 00:00:00"_s)},
        {u"id_destino_abate"_s, day.destination},
        {u"sequencial_pedido"_s, 0}};
    Stopwatch watch;
    bare.run(insereOP, selection);
    bare.run(insereRA, {});
    QList<QVariantList> rows;
    bare.run(relatorio, selection, &rows);
    QSet<QString> products;
    for (const QVariantList &row : rows) {
        const QString product = row.value(0).toString();
        if (products.contains(product))
            continue;
        products.insert(product);
        bare.run(registros, {{u"sequencial_produto"_s, product.toDouble()}});
    }
    *rowsOut = int(rows.size());
    *productsOut = int(products.size());
    return watch.seconds();
}

double floorDrawing(const PageModel &pages, const QString &file)
{
    Stopwatch watch;
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        PageRenderer::render(painter, pages, i, 1200 / 25.4);
    }
    painter.end();
    return watch.seconds();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_report PATH\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        const Day day = heaviestDay(path);
        QTemporaryDir dir;
        void *module = dlopen(PREEMBARQUE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            throw ModuleError(QString::fromLocal8Bit(dlerror()));
        const auto dbSync = reinterpret_cast<PreEmbarqueDBSyncXEFn>(dlsym(module, "DBSyncXE"));
        const auto write = reinterpret_cast<PreEmbarqueArquivoFn>(dlsym(module, "Ex_RControlePreEmbarqueV2Arquivo"));
        const auto lastError = reinterpret_cast<PreEmbarqueLastErrorFn>(dlsym(module, "PreEmbarqueLastError"));
        const QByteArray block = "SERVER NAME=sqlite:" + path.toLocal8Bit() + "\r\nUSER NAME=demo\r\nPASSWORD="
                                 + qgetenv("PREEMBARQUE_PASSWORD") + "\r\nDEFAULT COMPANY="
                                 + QByteArray::number(day.company) + "\r\n";
        if (dbSync(nullptr, nullptr, block.constData()) != 0)
            throw ModuleError(QString::fromLocal8Bit(lastError()));
        const QByteArray date = day.date.toLatin1();
        const QString pdf = dir.filePath(u"report.pdf"_s), archive = dir.filePath(u"report.raf"_s);

        Stopwatch whole;
        if (write(day.company, date.constData(), day.destination, 0, "PDF", pdf.toLocal8Bit().constData()) != 0)
            throw ModuleError(QString::fromLocal8Bit(lastError()));
        const double wholeSeconds = whole.seconds();
        const double peak = peakMegabytes();
        Stopwatch toArchive;
        if (write(day.company, date.constData(), day.destination, 0, "Archive", archive.toLocal8Bit().constData()) != 0)
            throw ModuleError(QString::fromLocal8Bit(lastError()));
        const double archiveSeconds = toArchive.seconds();

        int rows = 0, products = 0;
        const double statements = floorStatements(path, day, &rows, &products);
        const PageModel pages = ReportArchive::load(archive);
        const double drawing = floorDrawing(pages, dir.filePath(u"floor.pdf"_s));
        const double floor = statements + drawing;

        const QString b = u"report"_s;
        reportMeasure(b, u"day (company, date, destination)"_s,
                      u"%1, %2, %3"_s.arg(day.company).arg(day.date).arg(day.destination));
        reportMeasure(b, u"report rows / products / pages"_s,
                      u"%1 / %2 / %3"_s.arg(rows).arg(products).arg(pages.pageCount()));
        reportMeasure(b, u"whole run to PDF, s"_s, QString::number(wholeSeconds, 'f', 3));
        reportMeasure(b, u"whole run to archive, s"_s, QString::number(archiveSeconds, 'f', 3));
        reportMeasure(b, u"floor: statements via sqlite3, s"_s, QString::number(statements, 'f', 3));
        reportMeasure(b, u"floor: page model into QPdfWriter, s"_s, QString::number(drawing, 'f', 3));
        reportMeasure(b, u"whole / floor"_s, QString::number(wholeSeconds / floor, 'f', 2));
        reportMeasure(b, u"peak memory after the run, MB"_s, QString::number(peak, 'f', 1));
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_report: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
