// The module-wide result of the last windowless report run.
#include "module/lastreportrun.h"

std::optional<TF_RControlePreEmbarqueV2::RunSummary> &LastReportRun::value()
{
    static std::optional<TF_RControlePreEmbarqueV2::RunSummary> summary;
    return summary;
}
