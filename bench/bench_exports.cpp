// Benchmark: the report's data exports of the demo's heaviest shipping day through the
// module's C interface, JSON and XLSX beside the PDF in the same run (they carry no
// drawing), and what the PDF's bookmarks cost: the drawn file copied into place with the
// outline added by qpdf, timed on the PDF the module wrote.
// Usage: bench_exports PATH [RUNS] (a demo database, e.g. scale 100; user "demo", password
// from PREEMBARQUE_PASSWORD, role password from PREEMBARQUE_ROLE_PASSWORD).
#include "benchreport.h"
#include "modulefunctions.h"
#include "common/moduleerror.h"
#include "module/preembarque.h"
#include "reportengine/pdfoutline.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Series
{
    QList<double> seconds;
    double median() const
    {
        QList<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
    QString text() const
    {
        const auto [lo, hi] = std::minmax_element(seconds.begin(), seconds.end());
        return u"%1 (%2–%3)"_s.arg(median(), 0, 'f', 3).arg(*lo, 0, 'f', 3).arg(*hi, 0, 'f', 3);
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ModuleError(u"Cannot read "_s + path);
    return f.readAll();
}

// What the PDF export does beyond drawing: the drawn draft copied into `target` with
// the outline added.
double bookmarkStep(const QString &draft, const QList<PdfBookmark> &marks, const QString &target)
{
    Stopwatch watch;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw ModuleError(u"Cannot write "_s + target);
    PdfOutline::add(draft, marks, [&](QByteArrayView bytes) {
        if (out.write(bytes.data(), bytes.size()) != bytes.size())
            throw ModuleError(u"Cannot write "_s + target);
    });
    return watch.seconds();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_exports PATH [RUNS]\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    try {
        const Day day = heaviestDay(path);
        QTemporaryDir dir;
        const ModuleFunctions module;
        module.connect(path, day);

        const char *devices[] = {"PDF", "JSON", "XLSX"};
        Series times[3];
        // Interleaved, so that a slower moment of the machine weighs on every device alike.
        for (int run = 0; run < runs; ++run) {
            for (int d = 0; d < 3; ++d) {
                const QString file = dir.filePath(u"report."_s + QString::fromLatin1(devices[d]).toLower());
                times[d].seconds.append(module.run(day, devices[d], file));
            }
        }

        const QJsonArray products =
            QJsonDocument::fromJson(readAll(dir.filePath(u"report.json"_s))).object().value(u"produtos"_s).toArray();
        PdfBookmark root{u"R213"_s, 0, 0, {}};
        for (qsizetype i = 0; i < products.size(); ++i)
            root.children.append({products.at(i).toObject().value(u"descricaoProduto"_s).toString(), int(i), 31.2, {}});
        Series bookmarks;
        for (int run = 0; run < runs; ++run)
            bookmarks.seconds.append(bookmarkStep(dir.filePath(u"report.pdf"_s), {root}, dir.filePath(u"outlined.pdf"_s)));

        const QString b = u"exports"_s;
        const double pdfSeconds = times[0].median();
        reportMeasure(b, u"day (company, date, destination) / products"_s,
                      u"%1, %2, %3 / %4"_s.arg(day.company).arg(day.date).arg(day.destination).arg(products.size()));
        reportMeasure(b, u"whole run to PDF with bookmarks, s"_s, times[0].text());
        reportMeasure(b, u"whole run to JSON, s"_s, times[1].text());
        reportMeasure(b, u"whole run to XLSX, s"_s, times[2].text());
        reportMeasure(b, u"JSON / PDF"_s, QString::number(times[1].median() / pdfSeconds, 'f', 3));
        reportMeasure(b, u"XLSX / PDF"_s, QString::number(times[2].median() / pdfSeconds, 'f', 3));
        reportMeasure(b, u"bookmarks (copy into place + qpdf), s"_s, bookmarks.text());
        reportMeasure(b, u"bookmarks / PDF"_s, QString::number(bookmarks.median() / pdfSeconds, 'f', 3));
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_exports: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
