// Value conversion by JSON kind, and rows written as objects.
#include "reports/jsonrowmapper.h"

#include "common/moduleerror.h"
#include "data/decimal.h"
#include "data/typemap.h"
#include "reports/jsonwriter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Kind = TDeDadosParaJSON::Kind;

// Both count as null: an invalid QVariant, which row.value() gives for a column index past the
// row's end, and a typed null from the database.
bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Decimal is a custom metatype, so it must be tested before any switch on typeId() that lists
// built-in types.
bool isDecimal(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Decimal>();
}

// Every type here fits in qlonglong, so toLongLong() loses nothing and Decimal(qlonglong) is
// exact.
bool isSignedInteger(int type)
{
    switch (type) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Long:
    case QMetaType::SChar: case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

// Unsigned values go to Decimal through their text. A value above the qlonglong range, such as
// 2^64−1, would not survive toLongLong().
bool isUnsignedInteger(int type)
{
    switch (type) {
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort: case QMetaType::ULong:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The shortest text that reads back as the same double: the digits the database meant.
QString shortestText(double v)
{
    // A double that was 0.1 gives "0.1" rather than its full binary expansion.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString isoDateTime(const QDateTime &value)
{
    // Milliseconds and any zone offset are dropped from the text.
    return value.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// The value as a message or a String field shows it.
QString plainText(const QVariant &value)
{
    if (isDecimal(value))
        return value.value<Decimal>().toString();
    switch (value.typeId()) {
    case QMetaType::Double: return shortestText(value.toDouble());
    case QMetaType::Float: return shortestText(double(value.toFloat()));
    case QMetaType::Bool: return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return isoDateTime(value.toDateTime());
    default: return value.toString();
    }
}

[[noreturn]] void doesNotFit(const QVariant &value, const TDeDadosParaJSON &m)
{
    throw ModuleError(u"Valor inválido na coluna %1: \"%2\" não é %3."_s.arg(
        m.column, plainText(value), TDeDadosParaJSON::kindText(m.kind)));
}

// Only ASCII 0–9 count, not other Unicode digits. An empty view passes, which is why
// parseNumberText checks for empty parts itself.
bool allDigits(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// "[-+]digits[<decimal>digits]" with the integer digits optionally grouped by threes.
bool parseNumberText(QStringView text, const JsonRowMapper::TextForms &forms, Decimal &out)
{
    // Trace with ',' as the decimal separator and '.' for grouping: "-1.234,50" keeps '-', splits
    // into whole "1.234" and fraction "50", groups "1" and "234", and hands "-1234.50" to
    // Decimal::fromString.
    text = text.trimmed();
    QString plain;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        plain += text.front();
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(forms.decimalSeparator);
    QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // A separator with nothing after it, as in "12,", is refused, as is a fraction holding
    // anything but digits.
    if (point >= 0 && (fraction.isEmpty() || !allDigits(fraction)))
        return false;
    if (!forms.groupSeparator.isNull() && whole.contains(forms.groupSeparator)) {
        const QList<QStringView> groups = whole.split(forms.groupSeparator);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QStringView g = groups.at(i);
            // The first group takes 1 to 3 digits and each later group exactly 3. So "1.23,4"
            // fails on "23" and "12.345" passes.
            const bool sized = i == 0 ? !g.isEmpty() && g.size() <= 3 : g.size() == 3;
            if (!sized || !allDigits(g))
                return false;
            plain += g;
        }
    } else {
        if (!allDigits(whole))
            return false;
        plain += whole;
    }
    if (point >= 0)
        plain += u'.' + fraction.toString();
    return Decimal::fromString(plain, out);
}

bool toDecimal(const QVariant &value, const JsonRowMapper::TextForms &forms, Decimal &out)
{
    if (isDecimal(value)) {
        out = value.value<Decimal>();
        return true;
    }
    const int type = value.typeId();
    if (isSignedInteger(type)) {
        out = Decimal(value.toLongLong());
        return true;
    }
    if (isUnsignedInteger(type))
        return Decimal::fromString(QString::number(value.toULongLong()), out);
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double v = value.toDouble();
        // NaN and the infinities have no decimal form and are refused. A finite double goes
        // through its shortest text, so the Decimal gets the digits the database meant.
        return std::isfinite(v) && Decimal::fromString(shortestText(v), out);
    }
    if (type == QMetaType::QString)
        return parseNumberText(value.toString(), forms, out);
    return false;
}

// Oracle's RR: a two-digit year in the century nearest the current year.
int nearestCentury(int twoDigits)
{
    // If the current year is century+40, then 95 gives century+95, 55 ahead, so it drops a
    // century; 10 stays, 30 behind. If the current year is century+70, then 15 is 55 behind and
    // moves to the next century. Exactly 50 ahead stays put, while exactly 50 behind moves
    // forward.
    const int current = QDate::currentDate().year();
    const int century = current / 100 * 100;
    int year = century + twoDigits;
    if (year - current > 50)
        year -= 100;
    else if (current - year >= 50)
        year += 100;
    return year;
}

// A date or date-time given as text: ISO 8601 (as the embedded engine stores them),
// else the forms' date format.
QDateTime parseDateText(const QString &text, const JsonRowMapper::TextForms &forms)
{
    const QString t = text.trimmed();
    // ISO text, with or without a time, is tried first. Only when it fails is the configured
    // format used.
    QDateTime stamp = TypeMap::parseTimestamp(t);
    if (stamp.isValid())
        return stamp;
    if (forms.dateFormat.isEmpty())
        return {};
    QDate date = QDate::fromString(t, forms.dateFormat);
    if (!date.isValid())
        return {};
    // With "yy" alone, Qt has already placed the year in some century. The two digits are taken
    // back out of it and given the nearest century instead.
    if (!forms.dateFormat.contains(u"yyyy"_s) && forms.dateFormat.contains(u"yy"_s))
        date = QDate(nearestCentury(date.year() % 100), date.month(), date.day());
    // The moved date can be invalid, such as 29 February in a year that is not a leap year. That
    // yields an invalid QDateTime, which convert reports as a misfit.
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QDateTime toDateTime(const QVariant &value, const JsonRowMapper::TextForms &forms)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    // A QDate becomes midnight, so it passes the Date kind's midnight check.
    case QMetaType::QDate: return value.toDate().isValid() ? QDateTime(value.toDate(), QTime(0, 0)) : QDateTime();
    case QMetaType::QString: return parseDateText(value.toString(), forms);
    default: return {};
    }
}

// Accepted texts are 1/0, S/N and true/false, without regard to case or surrounding blanks.
// Numbers count only when they equal 0 or 1, so 1.0 gives true and 2 gives nothing.
std::optional<bool> toBoolean(const QVariant &value, const JsonRowMapper::TextForms &forms)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        for (const auto &[text, flag] : {std::pair{u"1"_s, true}, {u"0"_s, false}, {u"S"_s, true},
                                         {u"N"_s, false}, {u"true"_s, true}, {u"false"_s, false}})
            if (t.compare(text, Qt::CaseInsensitive) == 0)
                return flag;
        return std::nullopt;
    }
    Decimal d;
    if (toDecimal(value, forms, d) && (d == Decimal(0) || d == Decimal(1)))
        return d == Decimal(1);
    return std::nullopt;
}

} // namespace

// m_columns runs parallel to m_mappings, one dataset index per mapping. If two fields differ only
// in case, the first one wins.
JsonRowMapper::JsonRowMapper(TDeDadosParaJSONList mappings, const QStringList &fields, TextForms forms)
    : m_mappings(std::move(mappings)), m_forms(std::move(forms))
{
    m_columns.reserve(m_mappings.size());
    for (const TDeDadosParaJSON &m : std::as_const(m_mappings)) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < fields.size() && index < 0; ++i)
            if (fields.at(i).compare(m.column, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0)
            throw ModuleError(u"A coluna %1 do mapeamento para JSON (campo \"%2\") não existe nos dados."_s.arg(
                m.column, m.field));
        m_columns.append(int(index));
    }
}

QVariantList JsonRowMapper::values(const QVariantList &row) const
{
    QVariantList out;
    out.reserve(m_mappings.size());
    // A row shorter than the resolved index yields an invalid QVariant here, which converts to
    // null.
    for (qsizetype i = 0; i < m_mappings.size(); ++i)
        out.append(convert(row.value(m_columns.at(i)), m_mappings.at(i), m_forms));
    return out;
}

void JsonRowMapper::write(JsonWriter &out, const QVariantList &row) const
{
    out.beginObject();
    writeMembers(out, row);
    out.endObject();
}

void JsonRowMapper::writeMembers(JsonWriter &out, const QVariantList &row) const
{
    for (qsizetype i = 0; i < m_mappings.size(); ++i) {
        out.key(m_mappings.at(i).field);
        // Each value is converted again through the same convert() that values() uses, so the JSON
        // and the value list agree. A misfit throws after the earlier members are already in
        // `out`.
        out.token(jsonToken(convert(row.value(m_columns.at(i)), m_mappings.at(i), m_forms)));
    }
}

QVariant JsonRowMapper::convert(const QVariant &value, const TDeDadosParaJSON &m, const TextForms &forms)
{
    if (isNullValue(value))
        return {};
    // String is handled before the noValue check, so a String column keeps a "-" as text. Byte
    // arrays have no text form and are refused.
    if (m.kind == Kind::String) {
        if (value.typeId() == QMetaType::QByteArray)
            doesNotFit(value, m);
        return plainText(value);
    }
    // The comparison is against the trimmed text, so " - " also matches a noValue of "-".
    if (!forms.noValue.isEmpty() && value.typeId() == QMetaType::QString
        && value.toString().trimmed() == forms.noValue)
        return {};

    switch (m.kind) {
    case Kind::String:
        break;
    case Kind::Numeric:
    case Kind::Integer:
    case Kind::Money: {
        Decimal d;
        // A bool is refused here even though it could read as 0 or 1.
        if (value.typeId() == QMetaType::Bool || !toDecimal(value, forms, d))
            doesNotFit(value, m);
        if (m.kind == Kind::Numeric)
            return QVariant::fromValue(d);
        // Fewer places would round: a whole number and a money amount keep every digit.
        const Decimal exact = d.rescaled(m.kind == Kind::Integer ? 0 : 2);
        // An Integer value of 12.5 cannot be held at scale 0, so it fails rather than becoming 12
        // or 13.
        if (exact != d)
            doesNotFit(value, m);
        return QVariant::fromValue(exact);
    }
    case Kind::Boolean:
        if (const std::optional<bool> flag = toBoolean(value, forms))
            return *flag;
        // doesNotFit never returns, so control does not fall into the Date case.
        doesNotFit(value, m);
    case Kind::Date: {
        const QDateTime t = toDateTime(value, forms);
        // A date-time with any time of day fails for Date rather than losing its time.
        if (!t.isValid() || t.time() != QTime(0, 0))
            doesNotFit(value, m);
        return t.date();
    }
    case Kind::DateTime: {
        QDateTime t = toDateTime(value, forms);
        if (!t.isValid())
            doesNotFit(value, m);
        // Milliseconds are cut while the date, the whole seconds and the zone are kept.
        t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
        return t;
    }
    }
    // This is reached only for a kind outside the enumerators handled above.
    doesNotFit(value, m);
}

// A Decimal becomes a bare number token with its digits as written. Dates, date-times and texts
// become quoted JSON strings.
QByteArray JsonRowMapper::jsonToken(const QVariant &converted)
{
    if (isNullValue(converted))
        return "null";
    if (isDecimal(converted))
        return converted.value<Decimal>().toString().toLatin1();
    switch (converted.typeId()) {
    case QMetaType::Bool: return converted.toBool() ? "true" : "false";
    case QMetaType::QDate: return JsonWriter::quoted(converted.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime: return JsonWriter::quoted(isoDateTime(converted.toDateTime()));
    default: return JsonWriter::quoted(converted.toString());
    }
}
