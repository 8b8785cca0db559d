// Benchmark: the preview window of the R213 form on the heaviest shipping day of a demo
// database. How soon page 1 shows, against its floor measured in the same run: the
// statements that come before it through the bare sqlite3 library plus laying out one
// page; how long until every page is there; and the memory the screen and the printer
// hold per page.
// Usage: bench_preview PATH (a demo database; user "demo", passwords from
// PREEMBARQUE_PASSWORD and PREEMBARQUE_ROLE_PASSWORD).
#include "benchreport.h"
#include "demoday.h"
#include "floorreport.h"
#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "framework/messagedialog.h"
#include "framework/tcf_preview7.h"
#include "framework/tdblookupcombobox.h"
#include "reportengine/printerdevice.h"
#include "reportengine/report.h"
#include "reportengine/reportlayout.h"
#include "reportengine/reportrunner.h"
#include "reportengine/tppviewer.h"
#include "reports/reportrun.h"
#include "reports/tf_rcontrolepreembarquev2.h"
#include "session/tglobal_library.h"

#include <QApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 5;

struct PreviewRun
{
    double window = 0;     // seconds from the click to the window on screen
    double firstPage = 0;  // to page 1 in the viewer
    double allPages = 0;   // to the last page laid out
    int pages = 0;
    qint64 peakGrowthKb = 0;
};

// Clicks the preview button and watches the window that opens, closing it once every page
// is laid out. The peak is taken over `baseline`, the process before any preview.
PreviewRun preview(TF_RControlePreEmbarqueV2 &form, qint64 baseline)
{
    PreviewRun run;
    resetPeakResident();
    Stopwatch clock;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TCF_Preview7 *window = CF_Preview7;
        if (!window || !window->isVisible())
            return;
        TppViewer *viewer = window->ppViewer1();
        if (run.window == 0)
            run.window = clock.seconds();
        if (run.firstPage == 0 && viewer->PageCount() >= 1)
            run.firstPage = clock.seconds();
        if (run.firstPage > 0 && viewer->pagesComplete()) {
            run.allPages = clock.seconds();
            run.pages = viewer->PageCount();
            run.peakGrowthKb = peakResidentKb() - baseline;
            watch.stop();
            window->close();
        }
    });
    watch.start();
    // Clicked from the event loop, as a person's click arrives.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        form.B_Visualiza()->click();
        loop.quit();
    });
    loop.exec();
    // The window the form released goes now, before the next run looks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: bench_preview PATH\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    FormatSettings::current() = FormatSettings::brazilian();
    QString failure;
    MessageDialog::setHandler([&failure](QWidget *, QMessageBox::Icon, const QString &text) { failure = text; });
    try {
        const Day day = heaviestDay(path);
        TGlobal_Library library;
        Global_Library = &library;
        Connection &connection = library.DBXConnection;
        connection.setDatabase(u"sqlite:"_s + path);
        connection.setUserName(u"demo"_s);
        connection.setPassword(qEnvironmentVariable("PREEMBARQUE_PASSWORD"));
        connection.setParam(TGlobal_Library::DefaultCompanyParam, QString::number(day.company));
        connection.open();

        TF_RControlePreEmbarqueV2 form(nullptr, &connection);
        form.show();
        form.DBLookupComboBoxEmpresa()->setKeyValue(day.company);
        form.cxDateEditData()->setDate(QDate::fromString(day.date, u"dd/MM/yyyy"_s));
        form.DBLookupComboBox1()->setKeyValue(day.destination);

        FloorReport floor(path, day);
        Report *report = form.ppRelatorio();
        Samples shown, first, all, toFirstFloor, statements, onePage, ratio, screenGrowth;
        int pages = 0;
        const qint64 baseline = residentKb();
        for (int i = 0; i < kRuns; ++i) {
            const PreviewRun run = preview(form, baseline);
            if (!failure.isEmpty() || run.pages == 0)
                throw ModuleError(failure.isEmpty() ? u"The preview showed no pages."_s : failure);
            pages = run.pages;
            shown.add(run.window);
            first.add(run.firstPage);
            all.add(run.allPages);
            screenGrowth.add(double(run.peakGrowthKb) / run.pages);

            const double bare = floor.statementsToFirstPage();
            // One page of the same report, laid out on the rows the form holds.
            Stopwatch clock;
            ReportLayout layout(*report);
            layout.start();
            layout.layOut(1);
            const double page = clock.seconds();
            statements.add(bare);
            onePage.add(page);
            toFirstFloor.add(bare + page);
            ratio.add(run.firstPage / (bare + page));
        }

        // The printer, writing a PDF file instead of a queue.
        QTemporaryDir dir;
        PrinterDevice::setDialogHook([&dir](QPrinter &printer, int, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
            return true;
        });
        Samples printerGrowth;
        for (int i = 0; i < kRuns; ++i) {
            resetPeakResident();
            form.B_Imprime()->click();
            if (!failure.isEmpty())
                throw ModuleError(failure);
            printerGrowth.add(double(peakResidentKb() - baseline) / form.run()->runner()->pages()->pageCount());
        }

        const QString b = u"preview"_s;
        reportMeasure(b, u"pages"_s, QString::number(pages));
        reportSamples(b, u"click to the window shown (statements run), s"_s, shown, 3);
        reportSamples(b, u"click to page 1 shown, s"_s, first, 3);
        reportSamples(b, u"floor: statements before page 1 via sqlite3, s"_s, statements, 3);
        reportSamples(b, u"floor: one page laid out, s"_s, onePage, 4);
        reportSamples(b, u"page 1 / (statements + one page)"_s, ratio, 2);
        reportSamples(b, u"click to every page laid out, s"_s, all, 3);
        reportSamples(b, u"peak memory over the process before, screen, KiB/page"_s, screenGrowth, 1);
        reportSamples(b, u"peak memory over the process before, printer, KiB/page"_s, printerGrowth, 1);
    } catch (const ModuleError &e) {
        QTextStream(stderr) << "bench_preview: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
