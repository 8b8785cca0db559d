// Display formats for values on reports: number patterns (",0", "#,##0.000", "0.00"),
// date/time patterns ("dd/mm/yyyy hh:mm"), and the plain text of a value without one.
#pragma once

#include <QString>
#include <QVariant>

#include "common/formatsettings.h"

class DisplayFormat
{
public:
    static QString format(const QVariant &value, const QString &pattern,
                          const FormatSettings &settings = FormatSettings::current());
    // A number pattern applied to the decimal text "[-]digits[.digits]", rounding half
    // away from zero.
    static QString formatNumberText(const QString &decimalText, const QString &pattern,
                                    const FormatSettings &settings = FormatSettings::current());
};
