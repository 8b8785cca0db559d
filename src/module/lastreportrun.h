// What the last report written or printed without a window produced, kept for
// PreEmbarqueLastReport after its form is gone.
#pragma once

#include "reports/tf_rcontrolepreembarquev2.h"

#include <optional>

namespace LastReportRun {

// Empty until a report export succeeds; each such export clears it when it starts.
std::optional<TF_RControlePreEmbarqueV2::RunSummary> &value();

} // namespace LastReportRun
