// The plain text of a field value, as a data-aware control or an unformatted report
// field shows it: the module's separators, no display format.
#pragma once

#include "common/formatsettings.h"

#include <QString>
#include <QVariant>

// Null gives the empty text; exact decimals keep their digits; doubles use 15 significant
// digits; dates use the short date format, with the time only when it is not midnight.
QString valueText(const QVariant &value, const FormatSettings &fs = FormatSettings::current());
