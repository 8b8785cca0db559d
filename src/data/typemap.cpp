// Map rules and value conversion for result columns.
#include "data/typemap.h"

#include "common/moduleerror.h"
#include "data/decimal.h"
#include "data/localtimecache.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Untyped gives an invalid QMetaType, left for the first value read to settle.
QMetaType ColumnType::metaType() const
{
    switch (kind) {
    case Int8: return QMetaType::fromType<qint8>();
    case Int16: return QMetaType::fromType<qint16>();
    case Int32: return QMetaType::fromType<qint32>();
    case Int64: return QMetaType::fromType<qint64>();
    case Double: return QMetaType::fromType<double>();
    case Exact: return QMetaType::fromType<Decimal>();
    case Timestamp: return QMetaType::fromType<QDateTime>();
    case Text: return QMetaType::fromType<QString>();
    case Blob: return QMetaType::fromType<QByteArray>();
    case Untyped: break;
    }
    return {};
}

// Traced through the code: NUMBER(10,2) is Exact at 2 places; NUMBER(20,2) and NUMBER(18,5) are
// Double; NUMBER(3) is Int16; NUMBER(10) and NUMBER(20) are Exact at 0 places; NUMBER(5,-2) is
// Exact at 0 places, because a negative scale is clamped to 0; an unconstrained NUMBER is Exact at
// -1.
ColumnType TypeMap::forNumber(int precision, int scale, bool unconstrained)
{
    if (unconstrained)
        return {ColumnType::Exact, -1};
    // Like the Oracle driver's defaults: up to 18 digits and 4 places is an exact decimal
    // (BCD), anything wider a wide exact decimal (FMTBCD).
    const bool bcd = precision <= 18 && scale <= 4;
    if (!bcd && scale >= 1 && scale <= 38)
        return {ColumnType::Double, -1};
    if (bcd && scale == 0) {
        if (precision <= 2)
            return {ColumnType::Int8, -1};
        if (precision <= 4)
            return {ColumnType::Int16, -1};
        if (precision <= 8)
            return {ColumnType::Int32, -1};
    }
    return {ColumnType::Exact, qMax(scale, 0)};
}

// Number names are tried first, then date names, then checks in SQLite's affinity order, where INT
// wins, so "BIGINT" and even "POINT" are Int64. NUMBER without parentheses is unconstrained, and
// with a precision alone its scale is 0. A name matching nothing, such as "BOOLEAN", is Untyped.
ColumnType TypeMap::forDeclared(QStringView declared)
{
    const QString t = declared.trimmed().toString().toUpper();
    if (t.isEmpty())
        return {};
    static const QRegularExpression number(
        u"^(?:NUMBER|NUMERIC|DECIMAL|DEC)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\))?$"_s);
    const QRegularExpressionMatch m = number.match(t);
    if (m.hasMatch()) {
        if (!m.hasCaptured(1))
            return forNumber(0, 0, true);
        return forNumber(m.captured(1).toInt(), m.hasCaptured(2) ? m.captured(2).toInt() : 0);
    }
    if (t == u"DATE" || t.startsWith(u"DATETIME") || t.startsWith(u"TIMESTAMP"))
        return {ColumnType::Timestamp, -1};
    // SQLite's own affinity rules for the remaining names.
    if (t.contains(u"INT"))
        return {ColumnType::Int64, -1};
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        return {ColumnType::Text, -1};
    if (t.contains(u"BLOB") || t == u"RAW" || t.startsWith(u"RAW("))
        return {ColumnType::Blob, -1};
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return {ColumnType::Double, -1};
    return {};
}

namespace {

[[noreturn]] void conversionError(const QString &column, const QString &value, const QString &what)
{
    throw ModuleError(u"Coluna '%1': '%2' não é um valor %3 válido"_s.arg(column, value, what));
}

// `d` at `scale` places; a value too wide for them fails naming the column.
Decimal rescaledIn(const Decimal &d, int scale, const QString &column)
{
    try {
        return d.rescaled(scale);
    } catch (const ModuleError &e) {
        throw ModuleError(u"Coluna '%1': %2"_s.arg(column, e.message()));
    }
}

// What a value of the column's kind is called in a message.
QString kindName(ColumnType::Kind kind)
{
    switch (kind) {
    case ColumnType::Int8: return u"inteiro de 8 bits"_s;
    case ColumnType::Int16: return u"inteiro de 16 bits"_s;
    case ColumnType::Int32: return u"inteiro de 32 bits"_s;
    case ColumnType::Int64: return u"inteiro"_s;
    case ColumnType::Double: return u"numérico"_s;
    case ColumnType::Exact: return u"decimal"_s;
    case ColumnType::Timestamp: return u"de data"_s;
    case ColumnType::Text: return u"de texto"_s;
    case ColumnType::Blob:
    case ColumnType::Untyped: break;
    }
    return u"binário"_s;
}

// Narrows the value to the column's integer width and throws when it does not fit: 200 fails for
// Int8, whose range ends at 127. Int64 and every other kind pass the value through unchanged.
QVariant ranged(qint64 v, const ColumnType &type, const QString &column)
{
    auto check = [&](qint64 lo, qint64 hi, const char *what) {
        if (v < lo || v > hi)
            conversionError(column, QString::number(v), QString::fromLatin1(what));
    };
    switch (type.kind) {
    case ColumnType::Int8:
        check(std::numeric_limits<qint8>::min(), std::numeric_limits<qint8>::max(), "inteiro de 8 bits");
        return QVariant::fromValue(qint8(v));
    case ColumnType::Int16:
        check(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), "inteiro de 16 bits");
        return QVariant::fromValue(qint16(v));
    case ColumnType::Int32:
        check(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), "inteiro de 32 bits");
        return QVariant::fromValue(qint32(v));
    default:
        return QVariant::fromValue(v);
    }
}

bool isInteger(ColumnType::Kind k)
{
    return k == ColumnType::Int8 || k == ColumnType::Int16 || k == ColumnType::Int32
           || k == ColumnType::Int64;
}

} // namespace

// Integer kinds are range-checked. An Exact column with places is rescaled, so 5 in NUMBER(10,2)
// gives 5 at 2 places, while scale 0 or -1 keeps 5. A Timestamp throws, and Blob or Untyped keep
// the qint64.
QVariant TypeMap::fromInteger(qint64 v, const ColumnType &type, const QString &column)
{
    if (isInteger(type.kind))
        return ranged(v, type, column);
    switch (type.kind) {
    case ColumnType::Double: return QVariant::fromValue(double(v));
    case ColumnType::Exact: {
        const Decimal d(v);
        return QVariant::fromValue(type.scale > 0 ? rescaledIn(d, type.scale, column) : d);
    }
    case ColumnType::Text: return QVariant::fromValue(QString::number(v));
    case ColumnType::Timestamp: conversionError(column, QString::number(v), u"de data"_s);
    default: return QVariant::fromValue(v);
    }
}

QVariant TypeMap::fromDouble(double v, QStringView text, const ColumnType &type,
                             const QString &column)
{
    // The 9.2e18 bound keeps llround inside qint64. llround rounds halves away from zero, so 2.5
    // becomes 3 before the range check.
    if (isInteger(type.kind)) {
        if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
            conversionError(column, text.toString(), u"inteiro"_s);
        return ranged(qint64(std::llround(v)), type, column);
    }
    switch (type.kind) {
    case ColumnType::Exact: {
        // The engine's own text of the double keeps 0.1 as 0.1.
        Decimal d;
        if (!Decimal::fromString(text, d))
            conversionError(column, text.toString(), u"decimal"_s);
        // Unlike in fromInteger, scale 0 also rescales here, so a value with places read into
        // NUMBER(10) goes through rescaling to 0 places.
        return QVariant::fromValue(type.scale >= 0 ? rescaledIn(d, type.scale, column) : d);
    }
    case ColumnType::Text: return QVariant::fromValue(text.toString());
    case ColumnType::Timestamp: conversionError(column, text.toString(), u"de data"_s);
    case ColumnType::Double:
        // No database number is infinite.
        if (!std::isfinite(v))
            conversionError(column, text.toString(), u"numérico"_s);
        return QVariant::fromValue(v);
    default: return QVariant::fromValue(v);
    }
}

// Worked example: 2.5 at scale 1 scales to 25, and 25 / 10 gives back 2.5, so the result is 25
// unscaled at 1 place. 1.23456 at scale 2 rounds to 123, but 123 / 100 is not 1.23456, so this
// returns false and the caller falls back to the text. An unknown scale (-1), a scale above 15 and
// NaN also return false.
bool TypeMap::exactFromDouble(double v, const ColumnType &type, QVariant &out)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (type.kind != ColumnType::Exact || type.scale < 0 || type.scale > 15)
        return false;
    const double p = powers[type.scale];
    const double scaled = v * p;
    if (!(std::fabs(scaled) < 1e15))
        return false;
    const qint64 unscaled = std::llround(scaled);
    // Both parts are exact doubles, so the quotient is the double nearest to the decimal;
    // a decimal of at most 15 digits survives the trip to 15 digits and back.
    if (double(unscaled) / p != v)
        return false;
    out = QVariant::fromValue(Decimal::fromUnscaled(unscaled, type.scale));
    return true;
}

// Only Blob and Untyped take bytes. Any other kind throws, naming the size ("1 byte" or "N bytes")
// and the kind.
QVariant TypeMap::fromBlob(const QByteArray &bytes, const ColumnType &type, const QString &column)
{
    if (type.kind == ColumnType::Blob || type.kind == ColumnType::Untyped)
        return QVariant::fromValue(bytes);
    const QString size = bytes.size() == 1 ? u"1 byte"_s : u"%1 bytes"_s.arg(bytes.size());
    throw ModuleError(u"Coluna '%1': um valor binário de %2 não é um valor %3 válido"_s.arg(
        column, size, kindName(type.kind)));
}

// Integer kinds read the text as a decimal and rescale it to 0 places, so "12.0" gives 12. Double
// trims the text, and Exact rescales to the column's places when it has them. A Timestamp is
// parsed without a cache, Blob takes the UTF-8 bytes, and Text or Untyped keep the string.
QVariant TypeMap::fromText(QStringView text, const ColumnType &type, const QString &column)
{
    switch (type.kind) {
    case ColumnType::Int8:
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Int64: {
        Decimal d;
        bool ok = Decimal::fromString(text, d);
        const qint64 v = ok ? rescaledIn(d, 0, column).toInt64(&ok) : 0;
        if (!ok)
            conversionError(column, text.toString(), u"inteiro"_s);
        return ranged(v, type, column);
    }
    case ColumnType::Double: {
        // Qt reads "nan" and "inf" too; no database number is either.
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            conversionError(column, text.toString(), u"numérico"_s);
        return QVariant::fromValue(v);
    }
    case ColumnType::Exact: {
        Decimal d;
        if (!Decimal::fromString(text, d))
            conversionError(column, text.toString(), u"decimal"_s);
        return QVariant::fromValue(type.scale >= 0 ? rescaledIn(d, type.scale, column) : d);
    }
    case ColumnType::Timestamp: {
        const QDateTime dt = parseTimestamp(text);
        if (!dt.isValid())
            conversionError(column, text.toString(), u"de data"_s);
        return QVariant::fromValue(dt);
    }
    case ColumnType::Blob: return QVariant::fromValue(text.toUtf8());
    default: return QVariant::fromValue(text.toString());
    }
}

namespace {

// The canonical stored form "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" read without building
// texts; false for any other form, which the general parser then reads.
template <typename Char>
bool parseCanonical(const Char *s, qsizetype n, QDate &date, QTime &time)
{
    if (n != 10 && n != 19)
        return false;
    auto digits = [s](int from, int count, int &out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const auto c = s[i];
            if (c < Char('0') || c > Char('9'))
                return false;
            out = out * 10 + int(c - Char('0'));
        }
        return true;
    };
    int y, m, d;
    if (!digits(0, 4, y) || s[4] != Char('-') || !digits(5, 2, m) || s[7] != Char('-')
        || !digits(8, 2, d))
        return false;
    date = QDate(y, m, d);
    if (!date.isValid())
        return false;
    int h = 0, mi = 0, sec = 0;
    if (n == 19
        && ((s[10] != Char(' ') && s[10] != Char('T')) || !digits(11, 2, h) || s[13] != Char(':')
            || !digits(14, 2, mi) || s[16] != Char(':') || !digits(17, 2, sec)))
        return false;
    time = QTime(h, mi, sec);
    return time.isValid();
}

// Without a cache the result is a plain local QDateTime.
QDateTime localDateTime(QDate date, QTime time, LocalTimeCache *cache)
{
    return cache ? cache->dateTime(date, time) : QDateTime(date, time);
}

} // namespace

// Surrounding whitespace is trimmed first. After the fast path, the first 10 characters must be an
// ISO date, and a date alone means midnight. Otherwise character 10 must be a space or 'T', and
// the rest an ISO time with optional milliseconds, falling back to hours and minutes.
QDateTime TypeMap::parseTimestamp(QStringView text, LocalTimeCache *cache)
{
    text = text.trimmed();
    QDate date;
    QTime time;
    if (parseCanonical(text.utf16(), text.size(), date, time))
        return localDateTime(date, time, cache);
    if (text.size() < 10)
        return {};
    date = QDate::fromString(text.left(10).toString(), Qt::ISODate);
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return localDateTime(date, QTime(0, 0), cache);
    if (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
        return {};
    QStringView rest = text.mid(11);
    time = QTime::fromString(rest.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(rest.toString(), u"HH:mm"_s);
    return time.isValid() ? localDateTime(date, time, cache) : QDateTime();
}

// Canonical texts go straight from the UTF-8 bytes through the cache; only other forms become a
// QString for the general parser.
QVariant TypeMap::fromTimestampText(QUtf8StringView text, const QString &column,
                                    LocalTimeCache &cache)
{
    QDate date;
    QTime time;
    QDateTime dt;
    if (parseCanonical(text.data(), text.size(), date, time))
        dt = cache.dateTime(date, time);
    else
        dt = parseTimestamp(text.toString(), &cache);
    if (!dt.isValid())
        conversionError(column, text.toString(), u"de data"_s);
    return QVariant::fromValue(dt);
}

// Milliseconds are dropped, so a value at 10:15:30.750 is written as 10:15:30.
QString TypeMap::timestampText(const QDateTime &value)
{
    return value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}
