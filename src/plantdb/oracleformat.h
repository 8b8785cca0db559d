// Oracle-compatible text conversions used by the plant database's SQL functions:
// numbers and dates to text the way Oracle's TO_CHAR writes them, and the canonical
// date text under which the plant database stores and compares dates.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <optional>

namespace plantdb {

// National-language settings of a session (what Oracle calls NLS parameters).
struct NlsSettings
{
    QString dateFormat = QStringLiteral("DD-MON-RR");
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');

    // Oracle's defaults, in force until the session sets its own.
    static NlsSettings oracleDefaults() { return {}; }
    // The plant's settings: 'DD/MM/RR', decimal ',' and group '.'.
    static NlsSettings plant();
};

class OracleFormat
{
public:
    // The one stored form of a date: 'YYYY-MM-DD HH:MM:SS'. Bound date parameters use it too.
    static QString dateText(const QDateTime &value);
    static QString dateText(QDate value);
    // Parses the stored form (a date alone, 'YYYY-MM-DD', is midnight); nullopt otherwise.
    static std::optional<QDateTime> parseDateText(QStringView text);

    // TO_CHAR(number) without a format: shortest text, no trailing zeros, no zero before
    // the decimal character (0.5 -> '.5'); doubles are taken at 15 significant digits.
    static QString numberText(double value, const NlsSettings &nls);
    static QString numberText(qint64 value);

    // TO_CHAR(number, model) for the elements 9 0 G D , . and the FM prefix. Rounds half
    // away from zero; too many integer digits give '#' over the model's width plus the sign.
    // Returns nullopt for a model with other elements.
    static std::optional<QString> numberWithModel(double value, QStringView model,
                                                  const NlsSettings &nls);
    static std::optional<QString> numberWithModel(qint64 value, QStringView model,
                                                  const NlsSettings &nls);

    // TO_CHAR(date, model) for DD MM MON YYYY YY RR HH24 HH MI SS and literal punctuation.
    // Returns nullopt for a model with other elements.
    static std::optional<QString> dateWithModel(const QDateTime &value, QStringView model);
};

} // namespace plantdb
