// Printer output. Pages replay through the same renderer as the screen and the PDF; the
// module sends exactly the selected pages, so the job itself carries no page range.
#include "reportengine/printerdevice.h"

#include "common/moduleerror.h"
#include "reportengine/heappad.h"
#include "reportengine/noprinterprompt.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/pageselection.h"
#include "reportengine/paperpreselection.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/printsystem.h"
#include "reportengine/qttranslations.h"
#include "reportengine/report.h"
#include "reportengine/reportprogress.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

// Where Qt's printer keeps the print system's job options (Qt's CUPS support uses this
// key). Its dialog puts a typed page list there as well as on the printer.
constexpr auto JobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

PrinterDevice::DialogHook &dialogHook()
{
    static PrinterDevice::DialogHook hook;
    return hook;
}

PrinterDevice::NoPrinterHook &noPrinterHook()
{
    static PrinterDevice::NoPrinterHook hook;
    return hook;
}

QPageSize reportPaper(const PageModel &pages)
{
    const QSizeF size = pages.pageSize();
    return QPageSize(size.width() > size.height() ? size.transposed() : size, QPageSize::Millimeter);
}

QPageLayout::Orientation reportOrientation(const PageModel &pages)
{
    return pages.pageSize().width() > pages.pageSize().height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The report's own page setup, painted from the sheet's corner.
void setReportPaper(QPrinter &printer, const PageModel &pages)
{
    printer.setFullPage(true);
    printer.setPageSize(reportPaper(pages));
    printer.setPageOrientation(reportOrientation(pages));
}

void dropJobPageRanges(QPrinter &printer)
{
    QPrintEngine *engine = printer.printEngine();
    const QVariant value = engine->property(JobOptions);
    if (!value.isValid())
        return;
    QStringList options = value.toStringList();
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options.at(i) == u"page-ranges"_s)
            options.remove(i, 2);
        else
            i += 2;
    }
    engine->setProperty(JobOptions, options);
}

QString noPrinterMessage(const PrintSystem::Queues &queues)
{
    if (!queues.reachable)
        return u"Nenhuma impressora disponível: o serviço de impressão não responde %1."_s.arg(queues.error);
    return u"Nenhuma impressora disponível: o serviço de impressão não tem nenhuma impressora instalada."_s;
}

QString unreachable(const QString &queue, const QString &detail)
{
    return u"A impressora %1 não recebeu o trabalho: o serviço de impressão não responde %2."_s.arg(queue, detail);
}

QString refused(const QString &queue, const QString &detail)
{
    return u"A impressora %1 recusou o trabalho: %2"_s.arg(queue, detail);
}

// The no-printer case of the dialog: a PDF file only when the person asks for one.
PrintOutcome saveInstead(const PageModel &pages, const PrintRequest &request, const QString &message)
{
    const QString path = noPrinterHook() ? noPrinterHook()(request.parent, message)
                                         : NoPrinterPrompt::ask(request.parent, message, pages.documentName());
    PrintOutcome outcome;
    if (path.isEmpty())
        return outcome;
    PdfDevice::write(pages, path, request.outlineTitles);
    outcome.printed = true;
    outcome.destination = path;
    outcome.notice = u"Nenhuma impressora disponível: relatório salvo em %1."_s.arg(path);
    return outcome;
}

// Without a window: the named queue (or the default one), the page list and the copies.
void setUpWithoutDialog(QPrinter &printer, const PageModel &pages, const PrintRequest &request)
{
    if (request.copies < 1)
        throw ModuleError(u"Número de cópias inválido: %1 (informe 1 ou mais)."_s.arg(request.copies));
    const PrintSystem::Queues queues = PrintSystem::queues();
    if (queues.names.isEmpty())
        throw ModuleError(noPrinterMessage(queues));
    const QString name = request.printerName.isEmpty() ? queues.defaultName : request.printerName;
    if (name.isEmpty())
        throw ModuleError(u"O serviço de impressão não tem impressora padrão: informe a impressora "
                          u"(disponíveis: %1)."_s.arg(queues.names.join(u", "_s)));
    if (!queues.names.contains(name))
        throw ModuleError(u"A impressora \"%1\" não existe no serviço de impressão (disponíveis: %2)."_s
                              .arg(name, queues.names.join(u", "_s)));
    printer.setPrinterName(name);
    // After the queue: choosing a queue may change the printer's paper.
    setReportPaper(printer, pages);
    printer.setCopyCount(request.copies);
    printer.setCollateCopies(true);
    printer.setPageRanges(PageSelection::parse(request.pages));
    printer.setPrintRange(printer.pageRanges().isEmpty() ? QPrinter::AllPages : QPrinter::PageRange);
}

// The dialog, with the report's paper kept unless the person picks another. False when
// cancelled; `outcome` is set when the dialog's place went to the no-printer prompt.
bool runDialog(QPrinter &printer, const PageModel &pages, const PrintRequest &request, PrintOutcome *outcome)
{
    QWidget *parent = request.parent;
    printer.setFromTo(1, std::max(1, pages.pageCount()));
    if (dialogHook())
        return dialogHook()(printer, pages.pageCount(), parent);
    const PrintSystem::Queues queues = PrintSystem::queues();
    if (queues.names.isEmpty()) {
        *outcome = saveInstead(pages, request, noPrinterMessage(queues));
        return false;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, std::max(1, pages.pageCount()));
    PaperPreselection paper(&dialog, reportPaper(pages), reportOrientation(pages));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Unless the person confirmed a paper, the queue's default replaced the report's.
    if (!paper.paperChosen())
        setReportPaper(printer, pages);
    return true;
}

QString sentNotice(const QString &queue, const PrintSystem::Job &job, const PrintSystem::QueueState &state)
{
    QString notice = job.id > 0 ? u"Relatório enviado à impressora %1 (trabalho %2)."_s.arg(queue).arg(job.id)
                                : u"Relatório enviado à impressora %1."_s.arg(queue);
    if (job.active && job.held)
        notice += u" O trabalho está retido na fila e aguarda ser liberado para imprimir."_s;
    else if (job.active && state.paused)
        notice += u" A impressora está pausada: o trabalho aguarda na fila até que ela seja retomada."_s;
    return notice;
}

PrintOutcome submit(const PageModel &pages, QPrinter &printer, const QList<int> &indices)
{
    const bool toQueue = printer.outputFormat() == QPrinter::NativeFormat;
    const QString name = toQueue ? printer.printerName() : printer.outputFileName();
    if (toQueue) {
        // Also clears this thread's last print-system error, so what follows is the job's.
        const PrintSystem::QueueState state = PrintSystem::queue(name);
        if (!state.reachable)
            throw ModuleError(unreachable(name, state.message));
    }
    const PageFit fit = PrinterDevice::paint(pages, printer, indices);
    if (printer.printerState() == QPrinter::Error)
        throw ModuleError(refused(name, u"o documento não pôde ser gerado."_s));
    PrintOutcome outcome;
    outcome.printed = true;
    outcome.destination = name;
    if (toQueue) {
        const PrintSystem::Submission submission = PrintSystem::lastSubmission();
        if (submission.failed)
            throw ModuleError(submission.unreachable ? unreachable(name, submission.error)
                                                     : refused(name, submission.error));
        const PrintSystem::Job job = PrintSystem::newestJob(name);
        outcome.jobId = job.id;
        outcome.notice = sentNotice(name, job, PrintSystem::queue(name));
    } else {
        outcome.notice = u"Relatório gravado em %1."_s.arg(name);
    }
    if (fit.fitted)
        outcome.notice += u' ' + fit.notice(pages.pageSize(), printer.pageLayout().pageSize().name());
    return outcome;
}

// A job cancelled half way: nothing of it may reach the printer or stay in a file. Qt's
// engines here cannot abort a job (abort() says so), and ending the painter submits what
// was painted; so the job is held in the queue before it goes and then cancelled, and a
// file is removed.
void abandon(QPrinter &printer, QPainter &painter)
{
    if (printer.abort()) {
        painter.end();
        return;
    }
    const bool toQueue = printer.outputFormat() == QPrinter::NativeFormat;
    const QString name = toQueue ? printer.printerName() : printer.outputFileName();
    if (toQueue) {
        QPrintEngine *engine = printer.printEngine();
        QStringList options = engine->property(JobOptions).toStringList();
        options << u"job-hold-until"_s << u"indefinite"_s;
        engine->setProperty(JobOptions, options);
    }
    painter.end();
    if (toQueue) {
        const PrintSystem::Job job = PrintSystem::newestJob(name);
        if (job.id > 0 && job.held)
            PrintSystem::cancelJob(name, job.id);
    } else if (const QFileInfo file(name); file.isFile() && !file.isSymLink()) {
        // Only a regular file goes: a FIFO or a device the person printed to stays.
        QFile::remove(name);
    }
}

} // namespace

void PrinterDevice::setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

void PrinterDevice::setNoPrinterHook(NoPrinterHook hook)
{
    noPrinterHook() = std::move(hook);
}

void PrinterDevice::deliver(const PageModelPtr &pages, Context &context)
{
    const HeapPad pad;
    PrintRequest request = context.report.printRequest();
    request.showDialog = context.report.output().showPrintDialog;
    request.parent = context.dialogParent;
    context.outcome = {};
    context.outcome = print(*pages, request);
}

PrintOutcome PrinterDevice::print(const PageModel &pages, bool showDialog, QWidget *parent)
{
    PrintRequest request;
    request.showDialog = showDialog;
    request.parent = parent;
    return print(pages, request);
}

PrintOutcome PrinterDevice::print(const PageModel &pages, const PrintRequest &request)
{
    QtTranslations::ensurePortuguese();
    QPrinter printer(QPrinter::HighResolution);
    setReportPaper(printer, pages);
    printer.setDocName(pages.title());
    if (request.showDialog) {
        PrintOutcome instead;
        if (!runDialog(printer, pages, request, &instead))
            return instead;
    } else {
        setUpWithoutDialog(printer, pages, request);
    }
    const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    const QList<int> indices = PageSelection::indices(ranges, pages.pageCount());
    if (indices.isEmpty())
        throw ModuleError(u"O relatório não tem páginas para imprimir."_s);
    dropJobPageRanges(printer);
    return submit(pages, printer, indices);
}

PageFit PrinterDevice::paint(const PageModel &pages, QPrinter &printer, const QList<int> &indices)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw ModuleError(u"Não foi possível iniciar a impressão em \"%1\"."_s.arg(printer.printerName()));
    const PageFit fit = PageFit::forPrinter(pages.pageSize(), printer);
    PageRenderer renderer(pages, fit.pixelsPerMm);
    for (qsizetype i = 0; i < indices.size(); ++i) {
        if (i > 0)
            printer.newPage();
        renderer.render(painter, indices.at(i), fit.origin);
        try {
            ReportProgress::report(ReportProgress::Printed, int(i + 1), int(indices.size()));
        } catch (const ReportProgress::Cancelled &) {
            abandon(printer, painter);
            throw;
        }
    }
    painter.end();
    return fit;
}
