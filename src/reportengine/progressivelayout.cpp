// Slices of layout between the events of the window, so paging, scrolling and closing stay
// at hand while a large report is still being laid out.
#include "reportengine/progressivelayout.h"

#include "reportengine/heappad.h"
#include "reportengine/reportlayout.h"
#include "reportengine/reportprogress.h"

#include <QElapsedTimer>

namespace {
// The first slice ends after the first page once it has lasted this long; a small report
// is then finished at once. Later slices are short enough that the window stays lively.
int g_firstSliceMs = 10;
int g_laterSliceMs = 40;
}

ProgressiveLayout::ProgressiveLayout(std::unique_ptr<ReportLayout> layout) : m_layout(std::move(layout)) {}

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
    m_layout->setProvisionalCounts(true);
    m_pages = m_layout->start();
    m_layout->layOut(1);
    while (!m_layout->isFinished() && clock.elapsed() < g_firstSliceMs)
        m_layout->layOut(m_layout->readyPages() + 1);
    Q_EMIT started();
    if (m_layout->isFinished())
        Q_EMIT completed();
    else
        continueLater();
    return m_pages;
}

int ProgressiveLayout::readyPages() const
{
    return m_layout ? m_layout->readyPages() : 0;
}

bool ProgressiveLayout::isFinished() const
{
    return m_layout && m_layout->isFinished();
}

bool ProgressiveLayout::isRunning() const
{
    return !m_stopped && !m_error && m_layout && !m_layout->isFinished() && m_watcher;
}

void ProgressiveLayout::stop()
{
    m_stopped = true;
    m_watcher = nullptr;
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
        // A layout that threw cannot go on; the pages so far stay with the watcher.
        m_error = std::current_exception();
        m_layout.reset();
        Q_EMIT failed();
        return false;
    }
    tell();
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
    const bool ok = guarded([&] { cancelled = !layOutReporting(pages); });
    m_busy = false;
    if (isRunning())
        continueLater();
    return ok && !cancelled;
}

bool ProgressiveLayout::layOutReporting(int pages)
{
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
                if (!m_layout->isFinished())
                    Q_EMIT pagesAdded(told);
                ReportProgress::report(ReportProgress::LaidOut, told,
                                       m_layout->isFinished() && told == ready ? ready : 0);
            }
        } catch (const ReportProgress::Cancelled &) {
            return false;
        }
    }
    return true;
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
    if (!m_watcher || isFinished() || m_busy)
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

void ProgressiveLayout::tell()
{
    if (!m_layout)
        return;
    if (m_layout->isFinished())
        Q_EMIT completed();
    else
        Q_EMIT pagesAdded(m_layout->readyPages());
}
