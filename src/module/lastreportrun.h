// What the last report written or printed without a window produced, kept for
// PreEmbarqueLastReport after its run is gone.
#pragma once

#include "reports/reportrun.h"

#include <optional>

namespace LastReportRun {

// Empty until a report export succeeds; each such export clears it when it starts.
std::optional<ReportRun::RunSummary> &value();

} // namespace LastReportRun
