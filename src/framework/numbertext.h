// Text forms of a number with a fixed count of decimal places, and the lenient
// text-to-number reading that the numeric edit box uses.
#pragma once

#include "common/formatsettings.h"

#include <QString>

namespace NumberText {

// `value` rounded to `decimals` places with the decimal separator and a leading "-"
// for negative values, no grouping: 1234.5 with 2 places gives "1234,50".
QString fixed(double value, int decimals, const FormatSettings &fs = FormatSettings::current());
// As fixed(), with the thousand separator every three integer digits: "1.234,50".
QString number(double value, int decimals, const FormatSettings &fs = FormatSettings::current());
// Reads digits and the first decimal separator, skipping every other character; the
// result is negated when the text starts with "-" and holds a digit or separator.
// Never fails: "", "-" and "abc" give 0.
double toValue(QStringView text, const FormatSettings &fs = FormatSettings::current());

} // namespace NumberText
