// Value ordering for in-memory datasets.
#include "data/valuecompare.h"

#include "data/decimal.h"

#include <QDateTime>

namespace valuecompare {

namespace {

// Bool counts as an integer here, so true and false order as 1 and 0 against other numbers.
bool isInteger(int id)
{
    return id == QMetaType::SChar || id == QMetaType::Char || id == QMetaType::Short
           || id == QMetaType::Int || id == QMetaType::Long || id == QMetaType::LongLong
           || id == QMetaType::UChar || id == QMetaType::UShort || id == QMetaType::UInt
           || id == QMetaType::ULong || id == QMetaType::ULongLong || id == QMetaType::Bool;
}

bool isDecimal(QMetaType t) { return t == QMetaType::fromType<Decimal>(); }

bool isFloating(int id) { return id == QMetaType::Double || id == QMetaType::Float; }

// Non-decimal operands are widened through toLongLong, so an integer meets a Decimal as an exact
// value without passing through double.
Decimal toDecimal(const QVariant &v)
{
    if (isDecimal(v.metaType()))
        return v.value<Decimal>();
    return Decimal(v.toLongLong());
}

double toDouble(const QVariant &v)
{
    return isDecimal(v.metaType()) ? v.value<Decimal>().toDouble() : v.toDouble();
}

template <typename T>
int order(const T &a, const T &b)
{
    // Only operator< is used, so any type with that operator works; two values that are neither
    // less nor greater give 0.
    return a < b ? -1 : b < a ? 1 : 0;
}

QDateTime toDateTime(const QVariant &v)
{
    // A date stands for midnight of that day, so it equals a date-time at 00:00 on it and sorts
    // before any later time that day.
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

} // namespace

bool isNumeric(QMetaType type)
{
    return isInteger(type.id()) || isFloating(type.id()) || isDecimal(type);
}

int compare(const QVariant &a, const QVariant &b)
{
    // Nulls sort before every other value and equal each other: compare(null, 5) is -1 and
    // compare(null, null) is 0.
    const bool na = a.isNull();
    const bool nb = b.isNull();
    if (na || nb)
        return na == nb ? 0 : na ? -1 : 1;
    const QMetaType ta = a.metaType();
    const QMetaType tb = b.metaType();
    if (isNumeric(ta) && isNumeric(tb)) {
        // Mixed numbers: a floating operand on either side makes the comparison by double, else a
        // Decimal on either side makes it exact, else both go through long long; Int 2 against
        // Double 2.5 gives -1.
        if (isFloating(ta.id()) || isFloating(tb.id()))
            return order(toDouble(a), toDouble(b));
        if (isDecimal(ta) || isDecimal(tb))
            return order(toDecimal(a), toDecimal(b));
        return order(a.toLongLong(), b.toLongLong());
    }
    const bool da = ta.id() == QMetaType::QDateTime || ta.id() == QMetaType::QDate;
    const bool db = tb.id() == QMetaType::QDateTime || tb.id() == QMetaType::QDate;
    if (da && db)
        return order(toDateTime(a), toDateTime(b));
    // Anything else, including a number against a text, compares by its toString text,
    // case-sensitively, with the result clamped to -1, 0 or 1.
    const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool like(QStringView text, QStringView pattern)
{
    // Greedy match with one backtrack point for the last %: linear for usual patterns.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // starP is the pattern index just after the last % and starT the last text index that %
        // was tried from; on a mismatch the % takes one more character and matching resumes.
        // "abcd" against "a%d": b and c fail against d and are absorbed, then d matches.
        if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = ++p;
            starT = t;
        } else if (p < pattern.size()
                   && (pattern[p] == QLatin1Char('_') || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing % signs may match an empty rest, so "ab" matches "ab%".
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

} // namespace valuecompare
