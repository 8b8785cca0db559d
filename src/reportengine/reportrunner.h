// Runs a report: lays it out and hands the pages to the device its device type names; a
// viewer attached to the run gets the screen's pages while they are laid out.
#pragma once

#include "reportengine/layoutoptions.h"
#include "reportengine/pagemodel.h"
#include "reportengine/printrequest.h"
#include "reportengine/reportdevice.h"

#include <QPointer>
#include <exception>
#include <memory>

class ProgressiveLayout;
class Report;
class TppViewer;

class ReportRunner
{
public:
    // `report` outlives the runner.
    explicit ReportRunner(Report &report);
    ~ReportRunner();
    ReportRunner(const ReportRunner &) = delete;
    ReportRunner &operator=(const ReportRunner &) = delete;

    Report &report() const { return m_report; }
    const LayoutOptions &layoutOptions() const { return m_options; }
    void setLayoutOptions(const LayoutOptions &options) { m_options = options; }

    // Lays the report out afresh, letting the earlier pages go first, and reports each page
    // laid out (ReportProgress); the report then emits pagesGenerated(). Errors of handlers
    // and pipelines propagate, and so does a cancelled run (no pages then).
    PageModelPtr generate();
    // The pages of the last generation (null before any).
    PageModelPtr pages() const { return m_pages; }

    // The viewer the "Screen" device shows pages in. It takes the report's output settings
    // and shows the outline as they say.
    TppViewer *viewer() const;
    void setViewer(TppViewer *viewer);

    // Generates the pages and hands them to the report's device: the attached viewer for
    // "Screen", the printer, the PDF file or the archive file. The viewer gets the first
    // page at once and the others as they are laid out on the event loop; the page-count
    // texts show "?" until the count is known. Errors of that first page propagate.
    void printToDevices();
    // What the host's print command does: for "Screen" without a viewer, a preview
    // window (ScreenDevice's preview hook); otherwise as printToDevices().
    void print();

    // A layout for the viewer is still adding pages.
    bool isGenerating() const;
    // Lays out until `pages` pages are ready for the viewer or the report ends (INT_MAX:
    // to the end). False when that layout failed: the report emitted generationFailed()
    // and generationError() says why. Never throws.
    bool generateUntil(int pages) noexcept;
    // Stops the layout for the viewer; the pages laid out so far stay.
    void stopGeneration();
    std::exception_ptr generationError() const;

    // What the last "Printer" output did: where the report went, and the notice for a
    // status line (a fitted paper, a job that waits).
    const PrintOutcome &printOutcome() const { return m_printOutcome; }

private:
    void run(bool preview);
    void startProgressive(ReportDevice &device, ReportDevice::Context &context);

    Report &m_report;
    LayoutOptions m_options;
    PageModelPtr m_pages;
    std::unique_ptr<ProgressiveLayout> m_progressive;
    QPointer<TppViewer> m_viewer;
    PrintOutcome m_printOutcome;
};
