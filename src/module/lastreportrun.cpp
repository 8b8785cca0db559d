// The module-wide result of the last windowless report run.
#include "module/lastreportrun.h"

std::optional<RelatorioPreEmbarqueRun::RunSummary> &LastReportRun::value()
{
    static std::optional<RelatorioPreEmbarqueRun::RunSummary> summary;
    return summary;
}
