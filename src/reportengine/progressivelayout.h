// A layout that shows the first page at once: the report is laid out in slices on the
// event loop while whoever watches (the viewer) shows the pages that are ready.
#pragma once

#include "reportengine/pagemodel.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <memory>

class ReportLayout;

class ProgressiveLayout : public QObject
{
    Q_OBJECT
public:
    explicit ProgressiveLayout(std::unique_ptr<ReportLayout> layout);
    ~ProgressiveLayout() override;

    // Slices run on the event loop only while `watcher` lives; none without one.
    void setWatcher(QObject *watcher) { m_watcher = watcher; }

    // Lays out the first page, or more while the first slice lasts, emits started() and
    // goes on later on the event loop. Throws what the layout throws.
    PageModelPtr start();
    // The pages laid out so far (null before start()).
    PageModelPtr pages() const { return m_pages; }
    // Pages whose content is final but for the page count.
    int readyPages() const;
    // Every page is laid out and carries the final page count.
    bool isFinished() const;
    // Pages are still being added for a watcher.
    bool isRunning() const;
    // Lays out until `pages` pages are ready or the report ends, reporting each page
    // (ReportProgress). False when the layout failed (failed() was emitted), was stopped,
    // or the wait was cancelled (the layout then goes on later); never throws.
    bool layOutUntil(int pages) noexcept;
    // No further pages: those laid out stay.
    void stop();
    // Why the layout failed; null while it did not.
    std::exception_ptr error() const { return m_error; }

    // Tests: the length of the first slice and of each later one, in milliseconds; 0 for
    // the first lays out exactly one page.
    static void setSlicesForTesting(int firstMs, int laterMs);

Q_SIGNALS:
    // The first slice is over: pages() holds readyPages() pages, or all when finished.
    void started();
    // More pages are ready; the page count is not known yet.
    void pagesAdded(int ready);
    void completed();
    void failed();

private:
    void continueLater();
    void slice();
    // Runs `work` on the layout; a failure stops the layout and emits failed().
    template <typename Work>
    bool guarded(Work work) noexcept;
    // Emits what the last work did: pagesAdded() or completed().
    void tell();
    // Lays out page by page up to `pages`, reporting each; false when the wait was cancelled.
    bool layOutReporting(int pages);

    std::unique_ptr<ReportLayout> m_layout;
    QPointer<QObject> m_watcher;
    PageModelPtr m_pages;
    std::exception_ptr m_error;
    bool m_scheduled = false;
    bool m_stopped = false;
    // Laying out in layOutUntil(), which may let events, and so slices, through.
    bool m_busy = false;
};
