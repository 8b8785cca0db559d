// The module-wide result of the last windowless report run.
#include "module/lastreportrun.h"

std::optional<ReportRun::RunSummary> &LastReportRun::value()
{
    static std::optional<ReportRun::RunSummary> summary;
    return summary;
}
