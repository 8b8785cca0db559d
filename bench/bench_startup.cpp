// Benchmark: start-up. A one-page report through the module's C interface in a fresh
// process (load the module, connect, write the PDF, release), beside a bare Qt program
// writing a one-page PDF, both fresh processes of this program. The deliberate cost of
// verifying the embedded engine's passwords at the connect is measured apart, printed,
// and left out of the comparison: the compared report runs on a copy of the database
// whose hashes carry libsodium's least cost, in the same round as the bare program, so
// two noisy figures are not subtracted from each other.
// The report runs on small demo databases of its own (scale 1), so that start-up is
// measured, not statements over a large plant.
// Usage: bench_startup (passwords from PREEMBARQUE_PASSWORD and PREEMBARQUE_ROLE_PASSWORD).
// The children are "bench_startup --report PATH COMPANY DATE DESTINATION ORDER PDF" and
// "--bare PDF".
#include "benchreport.h"
#include "common/moduleerror.h"
#include "moduleloader.h"
#include "plantdb/demogenerator.h"
#include "plantdb/passwordhash.h"
#include "plantdb/plantsession.h"
#include "plantdb/sqlitestatement.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 5;

// What a host does for one report: load, connect, write, release.
int reportChild(char **argv)
{
    ModuleLoader module;
    if (!module.load(QStringLiteral(PREEMBARQUE_MODULE_PATH))) {
        fprintf(stderr, "%s\n", qPrintable(module.errorString()));
        return 3;
    }
    const QByteArray block = QByteArray("SERVER NAME=sqlite:") + argv[2] + "\r\nUSER NAME=demo\r\nPASSWORD="
                             + qgetenv("PREEMBARQUE_PASSWORD") + "\r\nDEFAULT COMPANY=" + argv[3] + "\r\n";
    if (module.DBSyncXE(nullptr, nullptr, block.constData()) != 0) {
        fprintf(stderr, "%s\n", module.LastError());
        return 4;
    }
    if (module.Ex_RControlePreEmbarqueV2Arquivo(atof(argv[3]), argv[4], atof(argv[5]), atof(argv[6]), "PDF", argv[7])
        != 0) {
        fprintf(stderr, "%s\n", module.LastError());
        return 5;
    }
    module.LibExit();
    return 0;
}

// A bare Qt program writing one page of the report's kind: a few texts, lines and boxes.
int bareChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    QFont font(u"Liberation Sans"_s);
    font.setPointSizeF(8);
    painter.setFont(font);
    for (int row = 0; row < 3; ++row) {
        const double y = 3000 + row * 200;
        painter.drawText(QPointF(400, y + 150), u"Escala Abate"_s);
        painter.drawText(QPointF(3000, y + 150), u"09/03/2024"_s);
        painter.drawText(QPointF(5000, y + 150), u"1234.000001"_s);
        for (int x = 300; x < 13700; x += 1300)
            painter.drawLine(QPointF(x, y), QPointF(x, y + 200));
        painter.drawLine(QPointF(300, y + 12), QPointF(13700, y + 12));
    }
    painter.drawRect(QRectF(300, 2000, 13400, 250));
    painter.end();
    return 0;
}

double childSeconds(const QStringList &args)
{
    QProcess child;
    Stopwatch clock;
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw ModuleError(u"bench_startup %1 failed (%2): %3"_s.arg(args.first()).arg(child.exitCode())
                              .arg(QString::fromLocal8Bit(child.readAllStandardError())));
    return clock.seconds();
}

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// The first order of the heaviest shipping day that gives a one-page report: an order
// of one product with the fewest boxes.
struct OnePage
{
    QString company, date, destination, order;
};

OnePage findOnePage(const QString &path, const QString &dir)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto closer = qScopeGuard([db] { sqlite3_close(db); });
    plantdb::SqliteStatement q(db,
        "SELECT p.codigo_empresa, p.data_faturamento, ov.id_destino_abate, p.sequencial_pedido"
        " FROM pedido p JOIN item_pedido ip ON ip.sequencial_pedido = p.sequencial_pedido"
        " JOIN ordem_venda ov ON ov.id_ordem_venda = ip.id_ordem_venda"
        " JOIN destino_abate d ON d.id_destino_abate = ov.id_destino_abate AND d.tipo_destino = 'D'"
        " JOIN item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
        " GROUP BY 1, 2, 3, 4 HAVING count(DISTINCT ipl.sequencial_produto) = 1 ORDER BY count(*) LIMIT 20");
    const QString pdf = dir + u"/probe.pdf"_s;
    while (q.step()) {
        const OnePage c{QString::number(q.int64(0)),
                        QDate::fromString(q.text(1).left(10), u"yyyy-MM-dd"_s).toString(u"dd/MM/yyyy"_s),
                        QString::number(q.int64(2)), QString::number(q.int64(3))};
        childSeconds({u"--report"_s, path, c.company, c.date, c.destination, c.order, pdf});
        if (pdfPages(pdf) == 1)
            return c;
    }
    throw ModuleError(u"The database has no order that makes a one-page report."_s);
}

// Seconds of checking the user's and the role's passwords as a connect does.
double passwordSeconds(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto closer = qScopeGuard([db] { sqlite3_close(db); });
    const auto stored = [db](const char *sql) {
        plantdb::SqliteStatement q(db, sql);
        plantdb::PasswordHash h;
        if (q.step()) {
            h.salt = q.blob(0);
            h.iterations = int(q.int64(1));
            h.hash = q.blob(2);
        }
        return h;
    };
    const plantdb::PasswordHash user = stored("SELECT sal, iteracoes, hash FROM kerva_usuario WHERE nome = 'DEMO'");
    const plantdb::PasswordHash role = stored("SELECT sal, iteracoes, hash FROM kerva_papel");
    Stopwatch clock;
    const bool ok = user.matches(qEnvironmentVariable("PREEMBARQUE_PASSWORD"))
                    && role.matches(qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD"));
    if (!ok)
        throw ModuleError(u"The passwords do not match the database's."_s);
    return clock.seconds();
}

// Seconds of the two checks of the earlier scheme (PBKDF2-HMAC-SHA256 at 20,000
// iterations), the start-up every later scheme is held against.
double earlierPasswordSeconds()
{
    const QByteArray salt(16, '\x5a');
    Stopwatch clock;
    for (const char *variable : {"PREEMBARQUE_PASSWORD", "PREEMBARQUE_ROLE_PASSWORD"})
        (void)plantdb::PasswordHash::pbkdf2(qEnvironmentVariable(variable), salt, 20000);
    return clock.seconds();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 8 && qstrcmp(argv[1], "--report") == 0)
        return reportChild(argv);
    if (argc >= 3 && qstrcmp(argv[1], "--bare") == 0)
        return bareChild(argc, argv);
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        const auto makeDatabase = [&dir](const QString &name, plantdb::HashCost cost) {
            plantdb::DemoOptions demo;
            demo.path = dir.filePath(name);
            demo.scale = 1;
            demo.password = qEnvironmentVariable("PREEMBARQUE_PASSWORD");
            demo.rolePassword = qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD");
            demo.hashCost = cost;
            plantdb::DemoGenerator(demo).run();
            return demo.path;
        };
        const QString path = makeDatabase(u"plant.db"_s, plantdb::HashCost::Standard);
        const QString cheapPath = makeDatabase(u"plant-least-cost.db"_s, plantdb::HashCost::TestMinimum);
        const OnePage day = findOnePage(path, dir.path());
        const auto reportArgs = [&](const QString &database) {
            return QStringList{u"--report"_s, database, day.company, day.date, day.destination, day.order,
                               dir.filePath(u"report.pdf"_s)};
        };
        childSeconds(reportArgs(cheapPath));
        if (pdfPages(dir.filePath(u"report.pdf"_s)) != 1)
            throw ModuleError(u"The least-cost copy does not give the same one-page report."_s);
        Samples report, cheapReport, bare, hashing, earlier, growth, ratio;
        for (int run = 0; run < kRuns; ++run) {
            const double r = childSeconds(reportArgs(path));
            const double c = childSeconds(reportArgs(cheapPath));
            const double b = childSeconds({u"--bare"_s, dir.filePath(u"bare.pdf"_s)});
            const double h = passwordSeconds(path);
            report.add(r * 1000);
            cheapReport.add(c * 1000);
            bare.add(b * 1000);
            hashing.add(h * 1000);
            const double e = earlierPasswordSeconds();
            earlier.add(e * 1000);
            growth.add((h - e) * 1000);
            ratio.add(c / b);
        }
        const QString name = u"start-up"_s;
        reportMeasure(name, u"one-page report (company, date, destination, order)"_s,
                      u"%1, %2, %3, %4"_s.arg(day.company, day.date, day.destination, day.order));
        reportSamples(name, u"fresh process: one-page report via C interface, ms"_s, report, 0);
        reportSamples(name, u"of which password checks at the connect, ms"_s, hashing, 0);
        reportSamples(name, u"earlier checks (PBKDF2, 20,000 iterations, two), ms"_s, earlier, 0);
        reportSamples(name, u"password checks over the earlier ones, ms"_s, growth, 0);
        reportSamples(name, u"fresh process: same report, password hashes of least cost, ms"_s, cheapReport, 0);
        reportSamples(name, u"fresh process: bare Qt one-page PDF, ms"_s, bare, 0);
        reportSamples(name, u"report without password checks / bare Qt"_s, ratio, 2);
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_startup: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
