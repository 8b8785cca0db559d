// The process-wide progress listener.
#include "printing/reportprogress.h"

#include <utility>

namespace {

ReportProgress::Listener &listener()
{
    // Built empty on first use; setListener replaces it in place.
    static ReportProgress::Listener current;
    return current;
}

} // namespace

void ReportProgress::setListener(Listener l)
{
    listener() = std::move(l);
}

void ReportProgress::report(Stage stage, int done, int total)
{
    // An empty std::function tests false, so with no listener nothing is called.
    if (const Listener &l = listener())
        l(stage, done, total);
}
