// Screen output that shows the first page at once: the report is laid out in slices on
// the event loop while the viewer shows the pages that are ready.
#pragma once

#include "printing/pagemodel.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <memory>

class Report;
class ReportLayout;
class TppViewer;

class ProgressiveLayout : public QObject
{
    Q_OBJECT
public:
    ProgressiveLayout(Report &report, TppViewer *viewer);
    ~ProgressiveLayout() override;

    // Lays out the first page, or more while the first slice lasts, hands the pages to the
    // viewer and goes on later on the event loop. Throws what the layout throws.
    PageModelPtr start();
    // Every page is laid out and carries the final page count.
    bool isFinished() const;
    // Pages are still being added for a viewer.
    bool isRunning() const;
    // Lays out until `pages` pages are ready or the report ends, reporting each page
    // (ReportProgress). False when the layout failed (failed() was emitted), was stopped,
    // or the wait was cancelled (the layout then goes on later); never throws.
    bool layOutUntil(int pages) noexcept;
    // No further pages: the viewer keeps those it has.
    void stop();
    // Why the layout failed; null while it did not.
    std::exception_ptr error() const { return m_error; }

    // Tests: the length of the first slice and of each later one, in milliseconds; 0 for
    // the first lays out exactly one page.
    static void setSlicesForTesting(int firstMs, int laterMs);

Q_SIGNALS:
    void completed();
    void failed();

private:
    void continueLater();
    void slice();
    // Runs `work` on the layout; a failure stops the layout and emits failed().
    template <typename Work>
    bool guarded(Work work) noexcept;
    void tellViewer();

    Report &m_report;
    QPointer<TppViewer> m_viewer;
    std::unique_ptr<ReportLayout> m_layout;
    PageModelPtr m_pages;
    std::exception_ptr m_error;
    bool m_scheduled = false;
    bool m_stopped = false;
    // Laying out in layOutUntil(), which may let events, and so slices, through.
    bool m_busy = false;
};
