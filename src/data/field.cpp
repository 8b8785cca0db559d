// Field: typed access to one column of the current record.
#include "data/field.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/decimal.h"
#include "data/typemap.h"
#include "data/valuecompare.h"
#include "data/valuetext.h"

#include <QDateTime>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Marked noreturn, so the conversion lambdas below need no return value after calling it.
[[noreturn]] void invalid(const QString &text, const QString &what)
{
    throw ModuleError(u"'%1' não é um valor %2 válido"_s.arg(text, what));
}

// Reads the date in the user's short format, then an optional time after the first space.
QDateTime parseUserDate(const QString &text)
{
    const FormatSettings &fs = FormatSettings::current();
    // Example: a short format "dd/mm/yyyy" with '-' as the date separator becomes "dd-MM-yyyy".
    // "mm" is replaced before "m", and the result is upper case, so it is not touched twice.
    QString pattern = fs.shortDateFormat;
    // The short format's letters are the module's own ("mm" month); Qt wants "MM".
    pattern.replace(u"mm"_s, u"MM"_s).replace(u"m"_s, u"M"_s).replace(QLatin1Char('/'), fs.dateSeparator);
    const QString t = text.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    const QDate date = QDate::fromString(space < 0 ? t : t.left(space), pattern);
    if (date.isValid()) {
        if (space < 0)
            return QDateTime(date, QTime(0, 0));
        QString timeText = t.mid(space + 1).trimmed();
        // The user's time separator becomes ':' so the two fixed patterns apply; a pattern with
        // seconds is tried first, then hours and minutes only.
        timeText.replace(fs.timeSeparator, QLatin1Char(':'));
        QTime time = QTime::fromString(timeText, u"H:mm:ss"_s);
        if (!time.isValid())
            time = QTime::fromString(timeText, u"H:mm"_s);
        // A valid date followed by an unreadable time gives an invalid result; it does not fall
        // through to parseTimestamp.
        return time.isValid() ? QDateTime(date, time) : QDateTime();
    }
    // A date part that does not fit the user's format is left to TypeMap::parseTimestamp, which
    // gets the whole trimmed text.
    return TypeMap::parseTimestamp(t);
}

} // namespace

Field::Field(ClientDataSet *dataSet, int index, QString name, QMetaType type, bool required)
    : m_dataSet(dataSet), m_index(index), m_name(std::move(name)), m_type(type), m_required(required)
{
}

bool Field::isNumeric() const
{
    return valuecompare::isNumeric(m_type);
}

QVariant Field::value() const
{
    // The value is read from the dataset's current record at this field's column.
    return m_dataSet->currentValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    return textOf(value());
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->setCurrentValue(m_index, value);
}

void Field::setAsString(const QString &text)
{
    // An empty text clears the field, as in a data-aware edit.
    setValue(text.isEmpty() ? QVariant() : QVariant(text));
}

QString Field::textOf(const QVariant &value) const
{
    // The text depends only on the value, not on this field's declared type.
    return valueText(value);
}

QVariant Field::convert(const QVariant &value) const
{
    // With no declared type, or a value already of that type, nothing is converted.
    if (!m_type.isValid() || value.metaType() == m_type)
        return value;
    // A null becomes a null of the field's type.
    if (value.isNull())
        return QVariant(m_type);
    const bool fromText = value.metaType().id() == QMetaType::QString;
    const QString text = fromText ? value.toString().trimmed() : QString();
    // Blank or all-space text clears a field that is not a string; a string field keeps the empty
    // text.
    if (fromText && text.isEmpty() && m_type != QMetaType::fromType<QString>())
        return QVariant(m_type);
    // The user's decimal separator is used both to parse text and to format decimals as text.
    const QChar sep = FormatSettings::current().decimalSeparator;

    // Brings any source value to an exact Decimal. A double goes through its 15-digit text, so 0.1
    // stays 0.1 and does not become its binary expansion.
    auto decimalOf = [&](const QString &what) {
        Decimal d;
        if (fromText) {
            if (!Decimal::fromString(text, d, sep))
                invalid(text, what);
        } else if (value.metaType() == QMetaType::fromType<Decimal>()) {
            d = value.value<Decimal>();
        } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
            if (!Decimal::fromString(QString::number(value.toDouble(), 'g', 15), d))
                invalid(value.toString(), what);
        } else {
            // Any other source type must convert to a 64-bit integer; if it does not, the value is
            // refused.
            bool ok = false;
            d = Decimal(value.toLongLong(&ok));
            if (!ok)
                invalid(value.toString(), what);
        }
        return d;
    };
    // Refuses fractions and values out of range: "2.5" rounds to 3, which differs from 2.5, so it
    // is refused, while "2.0" equals 2 and passes. "200" for a signed char fails the range check.
    auto integer = [&](qint64 lo, qint64 hi) {
        const Decimal d = decimalOf(u"inteiro"_s);
        bool ok = d.rescaled(0) == d;
        const qint64 v = ok ? d.toInt64(&ok) : 0;
        if (!ok || v < lo || v > hi)
            invalid(fromText ? text : value.toString(), u"inteiro"_s);
        return v;
    };

    switch (m_type.id()) {
    case QMetaType::SChar:
        return QVariant::fromValue(qint8(integer(-128, 127)));
    case QMetaType::Short:
        return QVariant::fromValue(qint16(integer(-32768, 32767)));
    case QMetaType::Int:
        return QVariant::fromValue(qint32(integer(std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max())));
    case QMetaType::LongLong:
        return QVariant::fromValue(integer(std::numeric_limits<qint64>::min(),
                                           std::numeric_limits<qint64>::max()));
    case QMetaType::Double:
        // A double target is also parsed through Decimal, so text written with a comma separator
        // is accepted.
        return QVariant::fromValue(decimalOf(u"de ponto flutuante"_s).toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        QDateTime dt;
        // A QDate source gets midnight and a QDateTime is used as it is; anything else is parsed
        // as user text. The same path serves a date target, which then keeps only the date.
        if (value.metaType().id() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.metaType().id() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else
            dt = parseUserDate(value.toString());
        if (!dt.isValid())
            invalid(value.toString(), u"de data e hora"_s);
        return m_type.id() == QMetaType::QDate ? QVariant(dt.date()) : QVariant(dt);
    }
    case QMetaType::QString:
        // A Decimal becomes text with the user's separator; other values use QVariant's own string
        // conversion.
        return QVariant(value.metaType() == QMetaType::fromType<Decimal>()
                            ? value.value<Decimal>().toString(sep) : value.toString());
    default:
        // A Decimal target goes through decimalOf. Any other type falls back to QVariant::convert,
        // and a failure names the type in the error.
        if (m_type == QMetaType::fromType<Decimal>())
            return QVariant::fromValue(decimalOf(u"decimal"_s));
        QVariant v = value;
        if (!v.convert(m_type))
            invalid(value.toString(), u"do tipo %1"_s.arg(QLatin1StringView(m_type.name())));
        return v;
    }
}
