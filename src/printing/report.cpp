// The report object and its devices.
#include "printing/report.h"

#include "printing/heappad.h"

#include "common/moduleerror.h"
#include "printing/pdfdevice.h"
#include "printing/printerdevice.h"
#include "printing/progressivelayout.h"
#include "printing/reportarchive.h"
#include "printing/reportband.h"
#include "printing/reportgroup.h"
#include "printing/reportlayout.h"
#include "printing/reportprogress.h"
#include "printing/tppviewer.h"

#include <QDialog>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The one preview hook, a function-local static shared by setPreviewHook() and print().
Report::PreviewHook &previewHook()
{
    static Report::PreviewHook hook;
    return hook;
}

// A modal preview: the layout and viewer are children of the dialog, so they go with it when this
// returns; exec() blocks until the window is closed.
void showPreview(Report *report, PageModelPtr pages)
{
    QDialog dialog;
    dialog.setWindowTitle(report->title());
    auto *layout = new QVBoxLayout(&dialog);
    auto *viewer = new TppViewer(&dialog);
    layout->addWidget(viewer);
    viewer->setPages(std::move(pages));
    dialog.resize(900, 650);
    dialog.exec();
}
}

// The three fixed bands are children of the report and are deleted with it.
Report::Report(QObject *parent)
    : QObject(parent),
      m_pageHeader(new ReportBand(ReportBand::Kind::PageHeader, this)),
      m_detail(new ReportBand(ReportBand::Kind::Detail, this)),
      m_pageFooter(new ReportBand(ReportBand::Kind::PageFooter, this))
{
}

Report::~Report() = default;

ReportGroup *Report::addGroup(const QString &breakField)
{
    // Parented to the report; the list keeps the order of adding, outermost group first.
    auto *group = new ReportGroup(breakField, this);
    m_groups.append(group);
    return group;
}

void Report::setDeviceType(const QString &name)
{
    // Matched without regard to case but stored in the canonical spelling the string comparisons
    // elsewhere use; e.g. "pdf" is stored as "PDF".
    static const QStringList known = {u"Screen"_s, u"Printer"_s, u"PDF"_s, u"Archive"_s};
    for (const QString &k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            m_deviceType = k;
            return;
        }
    // An unknown name leaves the current device as it was.
    throw ModuleError(u"Dispositivo de relatório desconhecido: \"%1\"."_s.arg(name));
}

PageModelPtr Report::generate()
{
    const HeapPad pad;
    // Any layout still feeding a viewer is stopped first, so it cannot keep adding pages beside
    // this run.
    stopGeneration();
    // The earlier pages go before the new ones are made, not after: never two reports' worth.
    m_pages.reset();
    ReportLayout layout(*this);
    PageModelPtr pages = layout.start();
    // Page by page, so a long run can be followed and stopped between pages.
    int told = 0;
    for (;;) {
        // Each call asks for one page more and says whether the report is finished; it may make
        // several pages at once.
        const bool finished = layout.layOut(layout.readyPages() + 1);
        const int ready = layout.readyPages();
        // One report per new page; the total goes only with the last page of a finished run, 0
        // otherwise. E.g. a final step from 4 to 6 ready pages reports 5 with 0, then 6 with 6.
        while (told < ready) {
            ++told;
            ReportProgress::report(ReportProgress::LaidOut, told, finished && told == ready ? ready : 0);
        }
        if (finished)
            break;
    }
    // Stored only after the whole run, so a cancel or error thrown above leaves m_pages null.
    m_pages = std::move(pages);
    Q_EMIT pagesGenerated();
    return m_pages;
}

TppViewer *Report::viewer() const
{
    return m_viewer;
}

void Report::setViewer(TppViewer *viewer)
{
    m_viewer = viewer;
}

void Report::printToDevices()
{
    // Every device but "Screen" with a viewer gets the whole report laid out first.
    if (m_deviceType != u"Screen"_s || !m_viewer) {
        sendToDevice(generate());
        return;
    }
    stopGeneration();
    m_pages.reset();
    m_progressive = std::make_unique<ProgressiveLayout>(*this, m_viewer);
    // The layout's completion and failure reach the host as the report's own signals.
    connect(m_progressive.get(), &ProgressiveLayout::completed, this, &Report::pagesGenerated);
    connect(m_progressive.get(), &ProgressiveLayout::failed, this, &Report::generationFailed);
    try {
        m_pages = m_progressive->start();
    } catch (...) {
        // The failed layout is dropped, so isGenerating() and generationError() see no run, and
        // the error goes on to the caller.
        m_progressive.reset();
        throw;
    }
}

bool Report::isGenerating() const
{
    return m_progressive && m_progressive->isRunning();
}

bool Report::generateUntil(int pages) noexcept
{
    // With no layout for the viewer there is nothing to wait for, which counts as success.
    return !m_progressive || m_progressive->layOutUntil(pages);
}

void Report::stopGeneration()
{
    if (!m_progressive)
        return;
    // It may be on the stack below us, emitting a signal: it goes once that is over.
    m_progressive->stop();
    // Disconnected so its later signals no longer reach the report; release() gives up ownership
    // and deleteLater() deletes it once control is back in the event loop.
    m_progressive->disconnect(this);
    m_progressive.release()->deleteLater();
}

std::exception_ptr Report::generationError() const
{
    // The error lives in the layout, so it is gone once stopGeneration() has dropped that.
    return m_progressive ? m_progressive->error() : nullptr;
}

void Report::print()
{
    // "Screen" without a viewer lays out the whole report, then shows it through the hook or a
    // modal preview.
    if (m_deviceType == u"Screen"_s && !m_viewer) {
        PageModelPtr pages = generate();
        if (previewHook())
            previewHook()(this, pages);
        else
            showPreview(this, pages);
        return;
    }
    printToDevices();
}

void Report::setPreviewHook(PreviewHook hook)
{
    previewHook() = std::move(hook);
}

void Report::sendToDevice(const PageModelPtr &pages)
{
    const HeapPad pad;
    if (m_deviceType == u"Screen"_s) {
        if (m_viewer)
            m_viewer->setPages(pages);
    } else if (m_deviceType == u"Printer"_s) {
        // A copy, so the dialog switch and parent set for this call do not change the stored
        // request.
        PrintRequest request = m_printRequest;
        request.showDialog = m_output.showPrintDialog;
        request.parent = m_viewer;
        // Cleared first, so a throw from print() leaves an empty outcome rather than the previous
        // one.
        m_printOutcome = {};
        m_printOutcome = PrinterDevice::print(*pages, request);
    } else if (m_deviceType == u"PDF"_s) {
        PdfDevice::write(*pages, ReportOutputSettings::resolvePath(m_output.textFileName), m_printRequest.outlineTitles);
    } else if (m_deviceType == u"Archive"_s) {
        ReportArchive::save(*pages, ReportOutputSettings::resolvePath(m_output.archiveFileName));
    }
}
