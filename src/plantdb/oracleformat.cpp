// Oracle-compatible number and date texts, computed on decimal digits so that rounding
// behaves like Oracle's NUMBER rather than like binary floating point.
#include "plantdb/oracleformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace Qt::StringLiterals;

namespace plantdb {

NlsSettings NlsSettings::plant()
{
    NlsSettings s;
    s.dateFormat = u"DD/MM/RR"_s;
    s.decimal = QLatin1Char(',');
    s.group = QLatin1Char('.');
    return s;
}

namespace {

// value = 0.d1d2d3... * 10^point, digits without leading or trailing zeros; zero is "".
struct Decimal
{
    bool negative = false;
    std::string digits;
    // The power of ten after the digits: 123.45 is digits "12345" with point 3, and 0.05 is "5"
    // with point -1.
    int point = 0;
    // False for infinity and NaN; digits then stay empty and only negative still matters.
    bool finite = true;

    bool isZero() const { return digits.empty(); }

    // Strips leading zeros, lowering point by their count, and trailing zeros, which leave the
    // value unchanged: "00120" with point 5 becomes "12" with point 3, still 120. An empty result
    // becomes positive with point 0, so a zero never carries a sign.
    void trim()
    {
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        digits.erase(0, lead);
        point -= int(lead);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty()) {
            point = 0;
            negative = false;
        }
    }

    static Decimal fromInt(qint64 v)
    {
        Decimal d;
        d.negative = v < 0;
        // Negating in unsigned arithmetic keeps the smallest qint64 from overflowing.
        const quint64 mag = v < 0 ? quint64(0) - quint64(v) : quint64(v);
        d.digits = std::to_string(mag);
        d.point = int(d.digits.size());
        d.trim();
        return d;
    }

    static Decimal fromDouble(double v)
    {
        Decimal d;
        if (!std::isfinite(v)) {
            d.finite = false;
            d.negative = v < 0;
            return d;
        }
        d.negative = std::signbit(v);
        char buf[40];
        // %.14e writes 15 significant digits: 0.1 gives "1.00000000000000e-01".
        std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
        const std::string s(buf);
        const size_t e = s.find('e');
        // Joins the digit before the '.' with those up to the 'e', giving "100000000000000" for
        // 0.1.
        d.digits = s.substr(0, 1) + s.substr(2, e - 2);
        // The printed exponent is one less than point: e-01 gives point 0, so 0.1 ends as "1" with
        // point 0.
        d.point = std::stoi(s.substr(e + 1)) + 1;
        d.trim();
        return d;
    }

    // Keeps `places` digits after the point, rounding half away from zero.
    void roundTo(int places)
    {
        // How many stored digits stay: 2.345 is "2345" with point 1, so two places keep 3, the
        // dropped '5' rounds up, and the result is 2.35.
        const int keep = point + places;
        if (keep >= int(digits.size()))
            return;
        // The first dropped position is an implicit leading zero, so the value rounds to zero.
        if (keep < 0) {
            digits.clear();
            trim();
            return;
        }
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            // A carry through all nines adds a leading '1' and moves the point: 9.96 to one place
            // keeps "99", carries to "00", and becomes "1" with point 2, which is 10.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else {
                ++digits[size_t(i)];
            }
        }
        trim();
    }

    std::string integerDigits() const
    {
        // Empty below 1, which leaves out the zero before the decimal character; otherwise pads up
        // to point, so "12" with point 4 gives "1200".
        if (point <= 0)
            return {};
        std::string out = digits.substr(0, std::min(digits.size(), size_t(point)));
        out.append(size_t(point) - out.size(), '0');
        return out;
    }

    // Reads implicit zeros outside the stored digits: for "5" with point -1, index 0 gives '0' and
    // index 1 gives '5'.
    char fractionDigit(int i) const
    {
        const int idx = point + i;
        return idx >= 0 && idx < int(digits.size()) ? digits[size_t(idx)] : '0';
    }

    int fractionLength() const { return std::max(0, int(digits.size()) - std::max(point, 0)); }
};

QString plainText(const Decimal &d, QChar decimal)
{
    // Infinity and NaN print as '~', negative infinity as '-~'.
    if (!d.finite)
        return d.negative ? u"-~"_s : u"~"_s;
    if (d.isZero())
        return u"0"_s;
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    // Oracle switches to scientific notation past 40 characters.
    if (d.point > 40 || d.point < -39) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            out += decimal + QString::fromLatin1(d.digits.substr(1));
        // One digit stands before the decimal character, so the exponent is point - 1, padded to
        // two digits: "12" with point 42 prints 1.2E+41 with '.'.
        const int exp = d.point - 1;
        out += (exp < 0 ? u"E-"_s : u"E+"_s)
               + QString::number(std::abs(exp)).rightJustified(2, QLatin1Char('0'));
        return out;
    }
    out += QString::fromLatin1(d.integerDigits());
    const int frac = d.fractionLength();
    if (frac > 0) {
        out += decimal;
        for (int i = 0; i < frac; ++i)
            out += QLatin1Char(d.fractionDigit(i));
    }
    return out;
}

// A TO_CHAR number model read into its parts: the FM prefix, the elements before and
// after the decimal element, and how many digit positions each side has.
struct NumberModel
{
    bool fm = false;
    QString intPart;
    QString fracPart;
    bool seenDecimal = false;
    // '.' when the model holds a '.', otherwise the session's decimal character.
    QChar decimalChar;
    qsizetype width = 0;  // of the '#' text an overflow gives
    // Counts only 9 and 0 elements; group elements take no digit.
    int intDigits = 0;
    int fracDigits = 0;
};

bool isDigitElement(QChar c)
{
    return c == QLatin1Char('9') || c == QLatin1Char('0');
}

int digitElements(const QString &part)
{
    return int(std::count_if(part.begin(), part.end(), isDigitElement));
}

QChar groupText(QChar element, const NlsSettings &nls)
{
    // G writes the session's group character, while a ',' element always writes a comma.
    return element == QLatin1Char('G') ? nls.group : QLatin1Char(',');
}

std::optional<NumberModel> parseNumberModel(QStringView model, const NlsSettings &nls)
{
    NumberModel m;
    if (model.size() >= 2 && model.left(2).compare(u"FM", Qt::CaseInsensitive) == 0) {
        m.fm = true;
        model = model.mid(2);
    }
    for (const QChar c : model) {
        const QChar u = c.toUpper();
        if (u == QLatin1Char('D') || u == QLatin1Char('.')) {
            if (m.seenDecimal)
                return std::nullopt;
            m.seenDecimal = true;
            continue;
        }
        // Elements are upper-cased first, so 'd' and 'g' count as D and G; anything but 9, 0, G
        // and ',' rejects the model.
        if (!isDigitElement(u) && u != QLatin1Char('G') && u != QLatin1Char(','))
            return std::nullopt;
        (m.seenDecimal ? m.fracPart : m.intPart) += u;
    }
    // The decimal element itself, as written in the model.
    m.decimalChar = m.seenDecimal && model.contains(QLatin1Char('.')) ? QLatin1Char('.') : nls.decimal;
    // Every element after FM takes a column and one more holds the sign: "9G999D99" gives 9.
    m.width = model.size() + 1;
    m.intDigits = digitElements(m.intPart);
    m.fracDigits = digitElements(m.fracPart);
    return m;
}

// The integer part, right-aligned; a '0' in the model forces digits from there on.
QString integerText(const NumberModel &m, const std::string &digits, const NlsSettings &nls)
{
    // Position, counted over digit elements only, of the first '0': "9099" gives 1; with no '0' it
    // is intDigits, which no position reaches.
    const int firstForced = [&] {
        int pos = 0;
        for (const QChar c : m.intPart) {
            if (c == QLatin1Char('0'))
                return pos;
            if (c == QLatin1Char('9'))
                ++pos;
        }
        return m.intDigits;
    }();
    // Digits are right-aligned: four digit elements and digits "12" give 2, so "9099" writes
    // blank, forced '0', '1', '2'.
    const int firstDigitPos = m.intDigits - int(digits.size());
    QString body;
    int pos = 0;
    bool shown = false;
    for (const QChar c : m.intPart) {
        if (!isDigitElement(c)) {
            // A group element before any digit is a blank, so no separator leads the number.
            body += shown ? groupText(c, nls) : QLatin1Char(' ');
            continue;
        }
        if (pos >= firstDigitPos) {
            body += QLatin1Char(digits[size_t(pos - firstDigitPos)]);
            shown = true;
        } else if (pos >= firstForced) {
            body += QLatin1Char('0');
            shown = true;
        } else {
            body += QLatin1Char(' ');
        }
        ++pos;
    }
    // A zero with neither a forced digit nor decimals still shows one '0'.
    if (!shown && m.fracDigits == 0 && m.intDigits > 0) {
        // For a model ending in a digit element this is that element's column: "999" for 0.4,
        // rounded to 0, gives "  0".
        const qsizetype last = body.lastIndexOf(QLatin1Char(' '));
        if (last >= 0)
            body[last] = QLatin1Char('0');
    }
    return body;
}

// The decimal element and the digits after it.
QString fractionText(const NumberModel &m, const Decimal &d, const NlsSettings &nls)
{
    QString frac;
    int i = 0;
    for (const QChar c : m.fracPart)
        frac += isDigitElement(c) ? QLatin1Char(d.fractionDigit(i++)) : groupText(c, nls);
    if (m.fm) {
        // FM drops trailing zeros that stand on '9' positions.
        qsizetype n = frac.size();
        qsizetype k = m.fracPart.size();
        // Stops at the first '0' element or nonzero digit from the right, so ".5" under "990"
        // keeps "500" while under "99" it becomes "5".
        while (n > 0 && k > 0 && m.fracPart.at(k - 1) == QLatin1Char('9')
               && frac.at(n - 1) == QLatin1Char('0')) {
            --n;
            --k;
        }
        frac.truncate(n);
    }
    // The decimal character stays even when FM strips every digit after it.
    return m.decimalChar + frac;
}

std::optional<QString> withModel(Decimal d, QStringView modelText, const NlsSettings &nls)
{
    const std::optional<NumberModel> model = parseNumberModel(modelText, nls);
    // A model that fails to parse gives nullopt whatever the value.
    if (!model)
        return std::nullopt;
    const NumberModel &m = *model;
    const QString overflow(m.width, QLatin1Char('#'));
    if (!d.finite)
        return overflow;
    // Rounds before counting integer digits, since a carry can add one: 9.96 under "9D9" becomes
    // 10 and overflows to four '#'.
    d.roundTo(m.fracDigits);
    const std::string digits = d.integerDigits();
    if (int(digits.size()) > m.intDigits)
        return overflow;

    // The leading blank reserves a column for the minus sign.
    QString out = QLatin1Char(' ') + integerText(m, digits, nls);
    if (m.seenDecimal)
        out += fractionText(m, d, nls);
    // The sign takes the blank just before the first character shown.
    if (d.negative) {
        qsizetype first = 0;
        while (first < out.size() && out.at(first) == QLatin1Char(' '))
            ++first;
        // first is at least 1 because out starts with that blank. A value rounding to zero lost
        // its sign in trim, so -0.4 under "9" gives " 0".
        out[first - 1] = QLatin1Char('-');
    }
    if (m.fm)
        out = out.trimmed();
    return out;
}

const char *const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QString two(int n)
{
    // Zero-padded to two digits; larger numbers keep all theirs.
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString OracleFormat::dateText(const QDateTime &value)
{
    return value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString OracleFormat::dateText(QDate value)
{
    return value.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s;
}

std::optional<QDateTime> OracleFormat::parseDateText(QStringView text)
{
    // Only the date-only and date-time lengths of the stored form are accepted.
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    auto digitsAt = [&](std::initializer_list<int> positions) {
        for (const int p : positions) {
            if (!text.at(p).isDigit())
                return false;
        }
        return true;
    };
    if (!digitsAt({0, 1, 2, 3, 5, 6, 8, 9}) || text.at(4) != QLatin1Char('-')
        || text.at(7) != QLatin1Char('-'))
        return std::nullopt;
    // QDate rejects a month outside 1 to 12 or a day past the month's end, giving nullopt.
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (text.size() == 19) {
        // Date and time may be split by a space or a 'T'.
        if ((text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('T'))
            || !digitsAt({11, 12, 14, 15, 17, 18}) || text.at(13) != QLatin1Char(':')
            || text.at(16) != QLatin1Char(':'))
            return std::nullopt;
        time = QTime(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt());
        // QTime rejects an hour of 24 or more and minutes or seconds of 60 or more.
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

QString OracleFormat::numberText(double value, const NlsSettings &nls)
{
    // Doubles use the session's decimal character; the integer overload always writes '.'.
    return plainText(Decimal::fromDouble(value), nls.decimal);
}

QString OracleFormat::numberText(qint64 value)
{
    return plainText(Decimal::fromInt(value), QLatin1Char('.'));
}

std::optional<QString> OracleFormat::numberWithModel(double value, QStringView model,
                                                     const NlsSettings &nls)
{
    return withModel(Decimal::fromDouble(value), model, nls);
}

std::optional<QString> OracleFormat::numberWithModel(qint64 value, QStringView model,
                                                     const NlsSettings &nls)
{
    return withModel(Decimal::fromInt(value), model, nls);
}

std::optional<QString> OracleFormat::dateWithModel(const QDateTime &value, QStringView model)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    auto starts = [&](qsizetype i, QStringView token) {
        return model.mid(i).startsWith(token, Qt::CaseInsensitive);
    };
    // Longer tokens are tried before their prefixes, YYYY before YY and HH24 before HH, so a long
    // token is never read as a short one.
    for (qsizetype i = 0; i < model.size();) {
        if (starts(i, u"YYYY")) {
            out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            i += 4;
        } else if (starts(i, u"HH24")) {
            out += two(t.hour());
            i += 4;
        } else if (starts(i, u"MON")) {
            const QString month = QString::fromLatin1(kMonths[d.month() - 1]);
            // 'Mon' gives 'Mar', 'MON' gives 'MAR', as Oracle capitalises by the model.
            if (model.at(i + 1).isLower())
                out += month.left(1) + month.mid(1).toLower();
            else
                out += model.at(i).isLower() ? month.toLower() : month;
            i += 3;
        } else if (starts(i, u"YY") || starts(i, u"RR")) {
            // YY and RR both write the year's last two digits.
            out += two(d.year() % 100);
            i += 2;
        } else if (starts(i, u"DD")) {
            out += two(d.day());
            i += 2;
        } else if (starts(i, u"MM")) {
            out += two(d.month());
            i += 2;
        } else if (starts(i, u"MI")) {
            out += two(t.minute());
            i += 2;
        } else if (starts(i, u"SS")) {
            out += two(t.second());
            i += 2;
        } else if (starts(i, u"HH")) {
            // 12-hour clock: hour 0 writes 12 and hour 13 writes 01.
            out += two(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
            i += 2;
        } else {
            const QChar c = model.at(i);
            // An unknown letter or digit rejects the whole model; punctuation and spaces are
            // copied unchanged.
            if (c.isLetterOrNumber())
                return std::nullopt;
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace plantdb
