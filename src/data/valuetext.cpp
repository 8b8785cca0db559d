// Plain text of field values.
#include "data/valuetext.h"

#include "data/decimal.h"

#include <charconv>

using namespace Qt::StringLiterals;

QString valueText(const QVariant &value, const FormatSettings &fs)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QMetaType t = value.metaType();
    if (t == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString(fs.decimalSeparator);
    switch (t.id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Shortest-style text with 15 significant digits, as %.15g.
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, value.toDouble(),
                                     std::chars_format::general, 15);
        QString s = QString::fromLatin1(buf, r.ptr - buf);
        s.replace(QLatin1Char('.'), fs.decimalSeparator);
        return s;
    }
    case QMetaType::QDate:
        // UTC: only the fields are shown, and a local time would look the zone up each time.
        return formatDateTime(fs.shortDateFormat, QDateTime(value.toDate(), QTime(0, 0), Qt::UTC), fs);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString s = formatDateTime(fs.shortDateFormat, dt, fs);
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + formatDateTime(u"hh:nn:ss", dt, fs);
        return s;
    }
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}
