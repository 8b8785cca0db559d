// Benchmark: the whole R213 run through the module's C interface (key sets, report rows,
// per-product records, layout, PDF or archive) for the heaviest shipping day of a demo
// database, beside the floor measured in the same run: the same statements through the
// bare sqlite3 library, and their rows drawn straight into QPdfWriter with QPainter, each
// row's cells and lines as the layout defines them. Also the memory each device holds per
// page, what stays after a run, and how soon an archive shows its first page.
// Usage: bench_report PATH (a demo database, e.g. scale 100); user "demo", password from
// PREEMBARQUE_PASSWORD, role password from PREEMBARQUE_ROLE_PASSWORD.
#include "benchreport.h"
#include "floorreport.h"
#include "modulefunctions.h"
#include "common/moduleerror.h"
#include "module/preembarque.h"
#include "reportengine/pagemodel.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/reportarchive.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 5;

// The first page of an archive on screen at page width, the way the view command opens it.
double firstPageShown(const QString &archive)
{
    Stopwatch clock;
    const PageModelPtr pages = ReportArchive::open(archive);
    QImage image(1200, 850, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageRenderer::render(painter, *pages, 0, 1200 / pages->pageSize().width());
    return clock.seconds();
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
        // Before the module is loaded: it takes the role password out of the environment.
        FloorReport floor(path, day);
        const ModuleFunctions module;
        module.connect(path, day);
        const QString pdf = dir.filePath(u"report.pdf"_s), archive = dir.filePath(u"report.raf"_s);
        const QString floorPdf = dir.filePath(u"floor.pdf"_s);

        Samples wholePdf, wholeArchive, floorSeconds, statements, drawing, ratio;
        Samples pdfGrowth, archiveGrowth;
        QStringList left;
        int pages = 0;
        // Peaks are taken over the connected process, so every run counts all it holds.
        const qint64 connected = residentKb();
        for (int run = 0; run < kRuns; ++run) {
            // The floor runs in this process too: what a run leaves is taken over the
            // process just before it, so the floor's own caches do not count.
            const qint64 before = anonymousKb();
            resetPeakResident();
            const double pdfSeconds = module.run(day, "PDF", pdf);
            wholePdf.add(pdfSeconds);
            const qint64 pdfPeak = peakResidentKb() - connected;

            resetPeakResident();
            wholeArchive.add(module.run(day, "Archive", archive));
            const qint64 archivePeak = peakResidentKb() - connected;
            left << QString::number(double(anonymousKb() - before) / 1024, 'f', 1);

            const FloorReport::Times t = floor.run(floorPdf);
            statements.add(t.statements);
            drawing.add(t.drawing);
            floorSeconds.add(t.statements + t.drawing);
            ratio.add(pdfSeconds / (t.statements + t.drawing));
            if (run == 0)
                pages = ReportArchive::open(archive)->pageCount();
            pdfGrowth.add(double(pdfPeak) / pages);
            archiveGrowth.add(double(archivePeak) / pages);
        }

        Samples view, load;
        for (int run = 0; run < kRuns; ++run) {
            view.add(firstPageShown(archive));
            Stopwatch clock;
            ReportArchive::load(archive);
            load.add(clock.seconds());
        }

        const QString b = u"report"_s;
        reportMeasure(b, u"day (company, date, destination)"_s,
                      u"%1, %2, %3"_s.arg(day.company).arg(day.date).arg(day.destination));
        reportMeasure(b, u"report rows / products / pages (floor's pages)"_s,
                      u"%1 / %2 / %3 (%4)"_s.arg(floor.rowCount()).arg(floor.productCount()).arg(pages).arg(floor.pageCount()));
        reportSamples(b, u"whole run to PDF, s"_s, wholePdf, 3);
        reportSamples(b, u"whole run to archive, s"_s, wholeArchive, 3);
        reportSamples(b, u"floor: statements via sqlite3, s"_s, statements, 3);
        reportSamples(b, u"floor: rows drawn into QPdfWriter, s"_s, drawing, 3);
        reportSamples(b, u"whole PDF run / floor"_s, ratio, 2);
        reportSamples(b, u"peak memory over connected, PDF run, KiB/page"_s, pdfGrowth, 1);
        reportSamples(b, u"peak memory over connected, archive run, KiB/page"_s, archiveGrowth, 1);
        reportMeasure(b, u"heap left after each PDF and archive run, MiB over the process before it"_s, left.join(u", "_s));
        reportSamples(b, u"archive: open and show page 1, s"_s, view, 3);
        reportSamples(b, u"archive: read every page, s"_s, load, 3);
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_report: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
