// Codes given on the command line (company, destination, order, copies), checked the same
// way by every command before the module sees them.
#pragma once

#include <QString>

// `text` as a whole number from 0 on; throws UsageError naming `option` for anything else
// ("NaN", "-1", "1,5") and for a number beyond 2^53, which the module's floating-point
// parameters could not hold exactly (no message then shows a number the user did not type).
double codeOption(const QString &text, const QString &option);
