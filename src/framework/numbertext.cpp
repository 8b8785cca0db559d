// Fixed and grouped number texts, and the lenient reading of typed text.
#include "framework/numbertext.h"

#include <cmath>

namespace NumberText {

namespace {
QString format(double value, int decimals, const FormatSettings &fs, bool grouped)
{
    // NaN and infinities are printed as zero.
    if (!std::isfinite(value))
        value = 0;
    // Digits come from the absolute value and the sign is added separately; negative decimals
    // count as 0, giving no fraction part.
    const QString digits = QString::number(std::fabs(value), 'f', qMax(decimals, 0));
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QStringView intPart = QStringView(digits).left(dot < 0 ? digits.size() : dot);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 2);
    // A value that rounds to zero carries no sign.
    const bool allZero = digits.count(QLatin1Char('0')) + (dot < 0 ? 0 : 1) == digits.size();
    if (value < 0 && !allZero)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        // A separator goes before each digit whose count of digits still to come is a multiple of
        // three: "1234567" becomes "1.234.567" with "." as separator.
        if (grouped && i > 0 && (intPart.size() - i) % 3 == 0)
            out += fs.thousandSeparator;
        out += intPart.at(i);
    }
    if (dot >= 0) {
        out += fs.decimalSeparator;
        out += QStringView(digits).mid(dot + 1);
    }
    return out;
}
} // namespace

QString fixed(double value, int decimals, const FormatSettings &fs)
{
    return format(value, decimals, fs, false);
}

QString number(double value, int decimals, const FormatSettings &fs)
{
    return format(value, decimals, fs, true);
}

double toValue(QStringView text, const FormatSettings &fs)
{
    // The leading "0" makes text with no digits parse as 0 and a leading separator read as ",5"
    // giving 0.5.
    QString buffer = QStringLiteral("0");
    bool haveSeparator = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            buffer += c;
        } else if (c == fs.decimalSeparator && !haveSeparator) {
            buffer += QLatin1Char('.');
            haveSeparator = true;
        }
    }
    double value = buffer.toDouble();
    // The buffer differs from "0" only when a digit or separator was kept, so a lone "-" gives 0.
    if (buffer != u"0" && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value;
}

} // namespace NumberText
