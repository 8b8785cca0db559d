// Display formats of report values with Brazilian separators.
#include "reportengine/displayformat.h"

#include "common/formatsettings.h"
#include "data/decimal.h"

#include <QTest>

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formats_data();
    void formats();
    void withoutRegionalSettingsThePlantsSeparatorsApply();
};

// Run under another system locale, this test fails at the first check instead of silently testing
// that locale's separators.
void TestDisplayFormat::withoutRegionalSettingsThePlantsSeparatorsApply()
{
    // The tests run under the C locale, as a cron job or a bare container does.
    QCOMPARE(QLocale::system().language(), QLocale::C);
    // Under the C locale the settings fall back to a decimal comma and a thousands dot.
    const FormatSettings fs = FormatSettings::fromSystemLocale();
    QCOMPARE(fs.decimalSeparator, QLatin1Char(','));
    QCOMPARE(fs.thousandSeparator, QLatin1Char('.'));
}

void TestDisplayFormat::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // ",0" groups thousands with a dot and shows no decimals.
    QTest::addRow("grouped integer") << QVariant(1234) << QStringLiteral(",0") << QStringLiteral("1.234");
    QTest::addRow("grouped int64") << QVariant(qint64(1234567)) << QStringLiteral(",0") << QStringLiteral("1.234.567");
    QTest::addRow("grouped small") << QVariant(12) << QStringLiteral(",0") << QStringLiteral("12");
    QTest::addRow("grouped zero") << QVariant(0) << QStringLiteral(",0") << QStringLiteral("0");
    QTest::addRow("grouped negative") << QVariant(-1234) << QStringLiteral(",0") << QStringLiteral("-1.234");
    // 1234.5 gives 1.235, so halves round away from zero; rounding to even would give 1.234.
    QTest::addRow("grouped double rounds") << QVariant(1234.5) << QStringLiteral(",0") << QStringLiteral("1.235");
    // A negative half also rounds away from zero: -2.5 gives -3, not -2.
    QTest::addRow("grouped negative rounds away") << QVariant(-2.5) << QStringLiteral(",0") << QStringLiteral("-3");
    QTest::addRow("weight") << QVariant(12345.6789) << QStringLiteral("#,##0.000") << QStringLiteral("12.345,679");
    // The half in the fourth decimal rounds up, so 2.0005 shows as 2,001.
    QTest::addRow("weight half away from zero") << QVariant(2.0005) << QStringLiteral("#,##0.000") << QStringLiteral("2,001");
    QTest::addRow("weight below one") << QVariant(0.5) << QStringLiteral("#,##0.000") << QStringLiteral("0,500");
    // 999.9996 rounds to 1000.000, and the carry adds a group separator: 1.000,000.
    QTest::addRow("weight carry") << QVariant(999.9996) << QStringLiteral("#,##0.000") << QStringLiteral("1.000,000");
    // A Decimal with 17 significant digits, more than a double holds exactly. Its 4565 must round
    // to 457 as an exact decimal.
    QTest::addRow("weight decimal exact") << QVariant::fromValue(Decimal::parse(u"1234567890123.4565"))
                                          << QStringLiteral("#,##0.000") << QStringLiteral("1.234.567.890.123,457");
    // -0.0001 rounds to zero and loses its sign, giving 0,000 rather than -0,000.
    QTest::addRow("weight negative zero") << QVariant(-0.0001) << QStringLiteral("#,##0.000") << QStringLiteral("0,000");
    QTest::addRow("date") << QVariant(QDate(2024, 3, 7)) << QStringLiteral("dd/mm/yyyy") << QStringLiteral("07/03/2024");
    QTest::addRow("date of timestamp")
        << QVariant(QDateTime(QDate(2024, 3, 7), QTime(13, 5))) << QStringLiteral("dd/mm/yyyy") << QStringLiteral("07/03/2024");
    // The same letters mean two things: in "dd/mm/yyyy" mm is the month, while after "hh:" it is
    // the minutes.
    QTest::addRow("date and time")
        << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30))) << QStringLiteral("dd/mm/yyyy hh:mm")
        << QStringLiteral("31/12/2024 23:59");
    // Date texts as the embedded engine returns them show the wall-clock time they name,
    // whatever the process's time zone.
    QTest::addRow("date text") << QVariant(QStringLiteral("2024-03-07")) << QStringLiteral("dd/mm/yyyy")
                               << QStringLiteral("07/03/2024");
    QTest::addRow("date-time text") << QVariant(QStringLiteral("2024-12-31T23:59:30")) << QStringLiteral("dd/mm/yyyy hh:mm")
                                    << QStringLiteral("31/12/2024 23:59");
    QTest::addRow("date-time text with a space") << QVariant(QStringLiteral("2024-12-31 00:30:00"))
                                                 << QStringLiteral("dd/mm/yyyy hh:mm") << QStringLiteral("31/12/2024 00:30");
    // The offset is ignored: the time shown is the one written, 23:59, with no conversion to local
    // time.
    QTest::addRow("date-time text with an offset") << QVariant(QStringLiteral("2024-12-31T23:59:30-03:00"))
                                                   << QStringLiteral("dd/mm/yyyy hh:mm") << QStringLiteral("31/12/2024 23:59");
    // Text that does not parse as a date passes through unchanged.
    QTest::addRow("text that is no date") << QVariant(QStringLiteral("amanhã")) << QStringLiteral("dd/mm/yyyy")
                                          << QStringLiteral("amanhã");
    // A null value gives an empty string whatever the pattern.
    QTest::addRow("null") << QVariant() << QStringLiteral(",0") << QString();
    // With an empty pattern, a double still uses the decimal comma and a date uses dd/mm/yyyy, as
    // the next row shows.
    QTest::addRow("plain double") << QVariant(3.25) << QString() << QStringLiteral("3,25");
    // A numeric pattern leaves text unchanged.
    QTest::addRow("plain text") << QVariant(QStringLiteral("abc")) << QStringLiteral(",0") << QStringLiteral("abc");
    QTest::addRow("plain date") << QVariant(QDate(2024, 1, 2)) << QString() << QStringLiteral("02/01/2024");
}

void TestDisplayFormat::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // Every row uses the fixed Brazilian settings, so results do not depend on the machine's
    // locale.
    QCOMPARE(DisplayFormat::format(value, pattern, FormatSettings::brazilian()), expected);
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
