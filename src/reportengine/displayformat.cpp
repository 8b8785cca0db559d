// Number and date display formats with the module's separators.
#include "reportengine/displayformat.h"

#include "data/decimal.h"
#include "data/valuetext.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A pattern counts as a date pattern only when it has at least one of the letters d, m, y, h, n or
// s (in either case) and no '0' or '#'. A single digit placeholder makes it a number pattern, so
// "0.00" and "#,##0" are formatted as numbers and "dd/mm/yyyy hh:mm" as a date.
bool isDatePattern(const QString &pattern)
{
    bool letters = false;
    for (QChar c : pattern) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('0') || l == QLatin1Char('#'))
            return false;
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h')
            || l == QLatin1Char('n') || l == QLatin1Char('s'))
            letters = true;
    }
    return letters;
}

// Splits "[-]int[.frac]" text; false when it is not such text.
bool splitDecimal(const QString &text, bool &negative, QString &intPart, QString &fracPart)
{
    // One leading sign is dropped after trimming. A lone sign fails because both parts are empty,
    // while ".5" (empty integer part) and "5." (empty fraction) are accepted.
    QString t = text.trimmed();
    negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    intPart = dot < 0 ? t : t.left(dot);
    fracPart = dot < 0 ? QString() : t.mid(dot + 1);
    if (intPart.isEmpty() && fracPart.isEmpty())
        return false;
    for (QChar c : QString(intPart + fracPart))
        if (!c.isDigit())
            return false;
    return true;
}

// Decimal values and the integer types give their own text, which is already exact. Anything else
// sets `ok` to false, and format() then shows the value's plain text instead.
QString numberText(const QVariant &value, int decimals, bool &ok)
{
    ok = true;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // NaN and infinities fall through to the failure path instead of becoming number text.
        if (!std::isfinite(v))
            break;
        // A few digits beyond the pattern's, so a value stored as 2.00049999... still
        // rounds the way its decimal text reads.
        return QString::number(v, 'f', decimals + 3);
    }
    // A string passes through only when it is already decimal text: " 12.5 " gives "12.5", while
    // "1e3" or "12,5" fail.
    case QMetaType::QString: {
        bool neg;
        QString i, f;
        if (splitDecimal(value.toString(), neg, i, f))
            return value.toString().trimmed();
        break;
    }
    default:
        break;
    }
    ok = false;
    return {};
}

// A stored date-time text as the wall-clock time it names. The pattern shows only its
// fields, so a text without a zone is read as UTC: as local time, every value would make
// the C library look the time zone up again (a file status call per value, with TZ unset).
QDateTime wallClock(const QString &text)
{
    // A text of ten characters or fewer is read as an ISO date alone, at midnight UTC, so it
    // matches how format() turns a QDate into a date-time. Anything shorter that does not parse
    // gives an invalid result.
    if (text.size() <= 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    // Only the part after the first ten characters is searched, so the hyphens of the date itself
    // are not taken for an offset. A 'Z', '+' or '-' there keeps the text's own zone; otherwise a
    // 'Z' is appended.
    const QStringView afterDate = QStringView(text).mid(10);
    const bool zoned = afterDate.endsWith(QLatin1Char('Z')) || afterDate.contains(QLatin1Char('+'))
                       || afterDate.contains(QLatin1Char('-'));
    return QDateTime::fromString(zoned ? text : text + QLatin1Char('Z'), Qt::ISODate);
}

}  // namespace

// Null values become empty text, and an empty pattern shows the value's plain text. A value that
// fits neither a date nor a number path also ends up as plain text.
QString DisplayFormat::format(const QVariant &value, const QString &pattern, const FormatSettings &fs)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (pattern.isEmpty())
        return valueText(value, fs);
    if (isDatePattern(pattern)) {
        QDateTime dt;
        // Other types, and strings that wallClock cannot read, leave `dt` invalid and fall back to
        // plain text.
        if (value.metaType().id() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        else if (value.metaType().id() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.metaType().id() == QMetaType::QString)
            dt = wallClock(value.toString());
        return dt.isValid() ? formatDateTime(pattern, dt, fs) : valueText(value, fs);
    }
    // Only the first ';'-separated section is used. `decimals` counts the '0' and '#' after its
    // dot: "#,##0.00#" gives 3, so a double is printed with 6 decimals before it is rounded.
    const QString section = pattern.section(QLatin1Char(';'), 0, 0);
    const qsizetype dot = section.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < section.size(); ++i)
            if (section.at(i) == QLatin1Char('0') || section.at(i) == QLatin1Char('#'))
                ++decimals;
    bool ok;
    const QString text = numberText(value, decimals, ok);
    return ok ? formatNumberText(text, pattern, fs) : valueText(value, fs);
}

QString DisplayFormat::formatNumberText(const QString &decimalText, const QString &pattern,
                                        const FormatSettings &fs)
{
    bool negative;
    QString intPart, fracPart;
    if (!splitDecimal(decimalText, negative, intPart, fracPart))
        return decimalText;

    const QString section = pattern.section(QLatin1Char(';'), 0, 0);
    // The body runs from the first to the last of '0', '#', ',' and '.'. Text before and after it
    // is copied unchanged as prefix and suffix, and a section with none of these characters is
    // returned as it stands.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return section;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString body = section.mid(first, last + 1 - first);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? body : body.left(dot);
    const QString fracPat = dot < 0 ? QString() : body.mid(dot + 1);
    // For "#,##0.0#", intMin is 1, fracMin is 1 and fracMax is 2. Grouping is on whenever the
    // integer part has a comma anywhere.
    const bool grouping = intPat.contains(QLatin1Char(','));
    const int intMin = int(intPat.count(QLatin1Char('0')));
    const int fracMin = int(fracPat.count(QLatin1Char('0')));
    const int fracMax = fracMin + int(fracPat.count(QLatin1Char('#')));

    // Round half away from zero on the digit text.
    QString digits = intPart + fracPart.leftJustified(fracMax, QLatin1Char('0'), false);
    // Only the first dropped digit decides. For "2.005" with fracMax 2, digits becomes "2005", the
    // dropped digit is '5', truncation gives "200" and rounding gives "201".
    const bool roundUp = fracPart.size() > fracMax && fracPart.at(fracMax) >= QLatin1Char('5');
    digits.truncate(intPart.size() + fracMax);
    if (roundUp) {
        // The carry runs leftward through nines. "999" becomes "000" and then, as every digit
        // carried, "1000".
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    // Trailing fraction zeros are trimmed down to fracMin, and leading integer zeros down to one
    // digit. A lone "0" is then dropped when the pattern has no '0' before its dot, so "#.##"
    // shows 0.5 with nothing before the separator.
    QString whole = digits.left(digits.size() - fracMax);
    QString frac = digits.right(fracMax);
    while (frac.size() > fracMin && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole == QLatin1String("0") && intMin == 0)
        whole.clear();
    if (whole.size() < intMin)
        whole = whole.rightJustified(intMin, QLatin1Char('0'));
    if (grouping && whole.size() > 3) {
        QString grouped;
        // Separators go before each index whose distance from `lead` is a multiple of three.
        // "1234567" gives lead 1, so the separators fall before indexes 1 and 4, as in "1.234.567"
        // with a '.' separator.
        const qsizetype lead = whole.size() % 3;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            if (i > 0 && (i - lead) % 3 == 0)
                grouped += fs.thousandSeparator;
            grouped += whole.at(i);
        }
        whole = grouped;
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += fs.decimalSeparator + frac;
    // This checks the rounded digits, so -0.004 shown with two decimals prints without a minus
    // sign.
    const bool zero = !std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    if (negative && !zero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}
