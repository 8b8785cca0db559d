// The process-wide progress listener and the windows' watches.
#include "reportengine/reportprogress.h"

#include <utility>

namespace {

ReportProgress::Listener &listener()
{
    static ReportProgress::Listener current;
    return current;
}

ReportProgress::Watch *g_watch = nullptr;

} // namespace

void ReportProgress::setListener(Listener l)
{
    listener() = std::move(l);
}

ReportProgress::Watch::Watch(Listener listener, std::function<bool()> cancelRequested)
    : m_listener(std::move(listener)), m_cancelRequested(std::move(cancelRequested)), m_previous(g_watch)
{
    g_watch = this;
}

ReportProgress::Watch::~Watch()
{
    g_watch = m_previous;
}

void ReportProgress::report(Stage stage, int done, int total)
{
    // Hosts were promised layout and file writing; a print job's pages are the windows'.
    if (stage != Printed)
        if (const Listener &l = listener())
            l(stage, done, total);
    if (!g_watch)
        return;
    if (g_watch->m_listener)
        g_watch->m_listener(stage, done, total);
    if (g_watch->m_cancelRequested && g_watch->m_cancelRequested())
        throw Cancelled();
}
