// Number and date format settings of the module: separators come from the system
// locale at start-up (the plant's Brazilian ones without regional settings) and can be
// replaced (tests use Brazilian settings).
#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>

struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");

    // Separators of the system locale; where the process has no regional number settings
    // (the C or POSIX locale, as under cron or in a bare container) the plant's Brazilian
    // ones, so the module's own numbers match those the database formats. An explicit
    // locale wins.
    static FormatSettings fromSystemLocale()
    {
        const QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C)
            return brazilian();
        FormatSettings s;
        s.decimalSeparator = locale.decimalPoint().at(0);
        s.thousandSeparator = locale.groupSeparator().isEmpty() ? QChar(QLatin1Char(' '))
                                                                : locale.groupSeparator().at(0);
        return s;
    }

    // Comma decimal, dot grouping, "/" and ":" separators.
    static FormatSettings brazilian()
    {
        FormatSettings s;
        s.decimalSeparator = QLatin1Char(',');
        s.thousandSeparator = QLatin1Char('.');
        return s;
    }

    // The module-wide settings every control and format reads.
    static FormatSettings &current()
    {
        static FormatSettings settings = fromSystemLocale();
        return settings;
    }
};

// Formats `value` with a date/time pattern of the form "dd/mm/yyyy hh:mm:ss": "d", "dd",
// "m", "mm" (minutes right after an "h"/"hh", else month), "yy", "yyyy", "h", "hh",
// "n", "nn", "s", "ss"; "/" and ":" become the settings' date and time separators; any
// other character is copied.
inline QString formatDateTime(QStringView pattern, const QDateTime &value,
                              const FormatSettings &fs = FormatSettings::current())
{
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    bool lastWasHour = false;
    auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('d')) {
            out += run >= 2 ? two(d.day()) : QString::number(d.day());
            lastWasHour = false;
        } else if (c == QLatin1Char('m')) {
            const int n = lastWasHour ? t.minute() : d.month();
            out += run >= 2 ? two(n) : QString::number(n);
            lastWasHour = false;
        } else if (c == QLatin1Char('n')) {
            out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (c == QLatin1Char('y')) {
            out += run >= 4 ? QString::number(d.year()).rightJustified(4, QLatin1Char('0'))
                            : two(d.year() % 100);
            lastWasHour = false;
        } else if (c == QLatin1Char('h')) {
            out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
            lastWasHour = true;
        } else if (c == QLatin1Char('s')) {
            out += run >= 2 ? two(t.second()) : QString::number(t.second());
        } else {
            const QChar literal = c == QLatin1Char('/') ? fs.dateSeparator
                                : c == QLatin1Char(':') ? fs.timeSeparator
                                                        : pattern.at(i);
            out += QString(run, literal);
        }
        i += run;
    }
    return out;
}
