// Slices of layout between the events of the window, so paging, scrolling and closing stay
// at hand while a large report is still being laid out.
#include "printing/progressivelayout.h"

#include "printing/heappad.h"
#include "printing/report.h"
#include "printing/reportlayout.h"
#include "printing/reportprogress.h"
#include "printing/tppviewer.h"

#include <QElapsedTimer>
#include <limits>

namespace {
// The first slice ends after the first page once it has lasted this long; a small report
// is then finished at once. Later slices are short enough that the window stays lively.
int g_firstSliceMs = 10;
int g_laterSliceMs = 40;
}

ProgressiveLayout::ProgressiveLayout(Report &report, TppViewer *viewer) : m_report(report), m_viewer(viewer) {}

ProgressiveLayout::~ProgressiveLayout() = default;

void ProgressiveLayout::setSlicesForTesting(int firstMs, int laterMs)
{
    g_firstSliceMs = firstMs;
    g_laterSliceMs = laterMs;
}

PageModelPtr ProgressiveLayout::start()
{
    QElapsedTimer clock;
    clock.start();
    m_layout = std::make_unique<ReportLayout>(m_report);
    m_layout->setProvisionalCounts(true);
    m_pages = m_layout->start();
    m_layout->layOut(1);
    while (!m_layout->isFinished() && clock.elapsed() < g_firstSliceMs)
        m_layout->layOut(m_layout->readyPages() + 1);
    if (m_viewer) {
        if (m_layout->isFinished())
            m_viewer->setPages(m_pages);
        else
            m_viewer->setGrowingPages(m_pages, m_layout->readyPages());
    }
    if (m_layout->isFinished())
        Q_EMIT completed();
    else
        continueLater();
    return m_pages;
}

bool ProgressiveLayout::isFinished() const
{
    return m_layout && m_layout->isFinished();
}

bool ProgressiveLayout::isRunning() const
{
    return !m_stopped && !m_error && m_layout && !m_layout->isFinished() && m_viewer;
}

void ProgressiveLayout::stop()
{
    m_stopped = true;
    m_viewer = nullptr;
}

template <typename Work>
bool ProgressiveLayout::guarded(Work work) noexcept
{
    const HeapPad pad;
    if (m_stopped || m_error || !m_layout)
        return false;
    try {
        work();
    } catch (...) {
        // A layout that threw cannot go on; the pages so far stay with the viewer.
        m_error = std::current_exception();
        m_layout.reset();
        Q_EMIT failed();
        return false;
    }
    tellViewer();
    return true;
}

bool ProgressiveLayout::layOutUntil(int pages) noexcept
{
    if (isFinished())
        return true;
    if (m_busy)
        return false;
    m_busy = true;
    bool cancelled = false;
    const bool ok = guarded([&] {
        // Page by page and reported, so a long wait can be followed and given up; a
        // cancelled wait leaves the layout whole, to go on later.
        int told = m_layout->readyPages();
        while (!m_layout->isFinished() && m_layout->readyPages() < pages) {
            m_layout->layOut(m_layout->readyPages() + 1);
            const int ready = m_layout->readyPages();
            try {
                while (told < ready) {
                    ++told;
                    // The viewer (and what follows it) counts the pages the wait reports.
                    if (m_viewer && !m_layout->isFinished())
                        m_viewer->pagesAdded(told);
                    ReportProgress::report(ReportProgress::LaidOut, told,
                                           m_layout->isFinished() && told == ready ? ready : 0);
                }
            } catch (const ReportProgress::Cancelled &) {
                cancelled = true;
                return;
            }
        }
    });
    m_busy = false;
    if (isRunning())
        continueLater();
    return ok && !cancelled;
}

void ProgressiveLayout::continueLater()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ProgressiveLayout::slice, Qt::QueuedConnection);
}

void ProgressiveLayout::slice()
{
    m_scheduled = false;
    // Nobody looks at the pages any more: no need to go on. A wait for pages that lets
    // events through is laying out already, and schedules the next slice when it ends.
    if (!m_viewer || isFinished() || m_busy)
        return;
    const bool ok = guarded([&] {
        QElapsedTimer clock;
        clock.start();
        do
            m_layout->layOut(m_layout->readyPages() + 1);
        while (!m_layout->isFinished() && clock.elapsed() < g_laterSliceMs);
    });
    if (ok && !isFinished())
        continueLater();
}

void ProgressiveLayout::tellViewer()
{
    if (!m_layout)
        return;
    if (m_layout->isFinished()) {
        if (m_viewer)
            m_viewer->pagesCompleted();
        Q_EMIT completed();
        return;
    }
    if (m_viewer)
        m_viewer->pagesAdded(m_layout->readyPages());
}
