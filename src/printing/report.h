// The report object: page setup, pipeline, bands and groups, output settings and the
// device it prints to ("Screen", "Printer", "PDF", "Archive").
#pragma once

#include "printing/pagemodel.h"
#include "printing/pagesetup.h"
#include "printing/printerdevice.h"
#include "printing/reportoutputsettings.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class ProgressiveLayout;
class QWidget;
class ReportBand;
class ReportGroup;
class ReportPipeline;
class TppViewer;

class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    ReportOutputSettings &output() { return m_output; }
    const ReportOutputSettings &output() const { return m_output; }

    // The rows the detail band prints once each (not owned). No pipeline prints one detail.
    ReportPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(ReportPipeline *pipeline) { m_pipeline = pipeline; }

    ReportBand *pageHeader() const { return m_pageHeader; }
    ReportBand *detail() const { return m_detail; }
    ReportBand *pageFooter() const { return m_pageFooter; }
    // Groups nest in the order they are added: the first is the outermost.
    ReportGroup *addGroup(const QString &breakField);
    const QList<ReportGroup *> &groups() const { return m_groups; }

    // The name people see (the outline's root, the PDF's title, the print job's name, a
    // viewer's caption); the page setup's document name when none is set.
    QString title() const { return m_title.isEmpty() ? m_pageSetup.documentName : m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // "Screen", "Printer", "PDF" or "Archive"; any other name is a ModuleError.
    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString &name);

    // The print date and time the system variables show; null means "now" at layout.
    QDateTime printDateTime() const { return m_printTime; }
    void setPrintDateTime(const QDateTime &when) { m_printTime = when; }

    // Tests only: the count that page-count texts show instead of the real one (0: real).
    void setPageCountForTesting(int count) { m_pageCountForTesting = count; }
    int pageCountForTesting() const { return m_pageCountForTesting; }
    // Tests only: whether a line segment that continues a line joins it (the default); the
    // pages draw the same either way.
    void setMergesLinesForTesting(bool on) { m_mergesLines = on; }
    bool mergesLines() const { return m_mergesLines; }

    // Lays the report out afresh, letting the earlier pages go first, and reports each page
    // laid out (ReportProgress); errors of handlers and pipelines propagate, and so does a
    // cancelled run (no pages then).
    PageModelPtr generate();
    // The pages of the last generation (null before any).
    PageModelPtr pages() const { return m_pages; }

    // The viewer the "Screen" device shows pages in.
    TppViewer *viewer() const;
    void setViewer(TppViewer *viewer);

    // Generates the pages and hands them to the device: the attached viewer for
    // "Screen", the printer, the PDF file or the archive file. The viewer gets the first
    // page at once and the others as they are laid out on the event loop; the page-count
    // texts show "?" until the count is known. Errors of that first page propagate.
    void printToDevices();

    // A layout for the viewer is still adding pages.
    bool isGenerating() const;
    // Lays out until `pages` pages are ready for the viewer or the report ends (INT_MAX:
    // to the end). False when that layout failed: generationFailed() was emitted and
    // generationError() says why. Never throws.
    bool generateUntil(int pages) noexcept;
    // Stops the layout for the viewer; the pages laid out so far stay.
    void stopGeneration();
    std::exception_ptr generationError() const;
    // What the host's print command does: for "Screen" without a viewer, a preview
    // window (through the preview hook); otherwise as printToDevices().
    void print();

    // The "Printer" device's queue, pages and copies when it prints without its dialog
    // (output().showPrintDialog off); the dialog's parent is the attached viewer. Its
    // outline titles are those of every PDF the report writes.
    PrintRequest &printRequest() { return m_printRequest; }
    // What the last "Printer" output did: where the report went, and the notice for a
    // status line (a fitted paper, a job that waits).
    const PrintOutcome &printOutcome() const { return m_printOutcome; }

    // Shows pages when "Screen" has no viewer; tests replace it so nothing blocks.
    using PreviewHook = std::function<void(Report *, PageModelPtr)>;
    static void setPreviewHook(PreviewHook hook);

Q_SIGNALS:
    void pagesGenerated();
    // The layout for the viewer failed after the first page; no further pages come.
    void generationFailed();

private:
    void sendToDevice(const PageModelPtr &pages);

    PageSetup m_pageSetup;
    ReportOutputSettings m_output;
    ReportPipeline *m_pipeline = nullptr;
    ReportBand *m_pageHeader;
    ReportBand *m_detail;
    ReportBand *m_pageFooter;
    QList<ReportGroup *> m_groups;
    QString m_title;
    QString m_deviceType = QStringLiteral("Screen");
    QDateTime m_printTime;
    int m_pageCountForTesting = 0;
    bool m_mergesLines = true;
    PageModelPtr m_pages;
    std::unique_ptr<ProgressiveLayout> m_progressive;
    QPointer<TppViewer> m_viewer;
    PrintRequest m_printRequest;
    PrintOutcome m_printOutcome;
};
