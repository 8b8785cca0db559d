// Decimal: exact text round trips, rounding, comparison across scales.
#include "common/moduleerror.h"
#include "data/decimal.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDecimal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesAndFormats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dotted");
        QTest::addColumn<QString>("comma");
        QTest::addRow("plain") << u"1234.50"_s << u"1234.50"_s << u"1234,50"_s;
        QTest::addRow("negative fraction") << u"-0.05"_s << u"-0.05"_s << u"-0,05"_s;
        QTest::addRow("leading dot") << u".5"_s << u"0.5"_s << u"0,5"_s;
        QTest::addRow("comma input") << u"12,75"_s << u"12.75"_s << u"12,75"_s;
        // The exponent is applied and the digits written out, with no places left.
        QTest::addRow("exponent") << u"1.5E3"_s << u"1500"_s << u"1500"_s;
        // 38 digits is the most accepted; 39 are refused.
        QTest::addRow("38 digits") << u"12345678901234567890123456789012345678"_s
                                   << u"12345678901234567890123456789012345678"_s
                                   << u"12345678901234567890123456789012345678"_s;
    }
    void parsesAndFormats()
    {
        QFETCH(QString, text);
        QFETCH(QString, dotted);
        QFETCH(QString, comma);
        // Parsing with a comma separator still reads dots. toString uses a dot unless another
        // separator is passed.
        const Decimal d = Decimal::parse(text, QLatin1Char(','));
        QCOMPARE(d.toString(), dotted);
        QCOMPARE(d.toString(QLatin1Char(',')), comma);
    }

    void rejectsInvalidText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << QString();
        QTest::addRow("letters") << u"abc"_s;
        QTest::addRow("two separators") << u"1.2.3"_s;
        QTest::addRow("trailing junk") << u"12x"_s;
        QTest::addRow("39 digits") << u"123456789012345678901234567890123456789"_s;
    }
    void rejectsInvalidText()
    {
        QFETCH(QString, text);
        Decimal d;
        // Invalid text makes fromString return false and parse throw, with no partial value.
        QVERIFY(!Decimal::fromString(text, d));
        QVERIFY_THROWS_EXCEPTION(ModuleError, Decimal::parse(text));
    }

    // Texts with more places or digits than the type holds: rounded exactly to 38 places
    // or refused, never a wrapped power of ten (a wrong value, or a division by zero).
    void longTextsRoundExactlyOrAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // empty: refused
        // zero38 is zero written with 38 places, and tiny38 is the smallest value with 38 places.
        const QString zero38 = u"0."_s + QString(38, u'0');
        const QString tiny38 = u"0."_s + QString(37, u'0') + u"1"_s;
        QTest::addRow("77 places") << u"0."_s + QString(76, u'0') + u"1"_s << zero38;
        QTest::addRow("166 places") << u"0."_s + QString(165, u'0') + u"1"_s << zero38;
        QTest::addRow("100000 places") << u"0."_s + QString(99999, u'0') + u"7"_s << zero38;
        QTest::addRow("38 places kept") << tiny38 << tiny38;
        // A 5 in the 39th place rounds the 38th up to 1; 49 there rounds down to zero.
        QTest::addRow("39th place rounds up") << u"0."_s + QString(38, u'0') + u"5"_s << tiny38;
        QTest::addRow("39th place rounds down") << u"0."_s + QString(38, u'0') + u"49"_s << zero38;
        QTest::addRow("negative rounds away") << u"-0."_s + QString(38, u'0') + u"5"_s << u"-"_s + tiny38;
        // Forty nines round up and carry into the whole part. The whole digit takes one of the 38
        // digits, leaving 37 places.
        QTest::addRow("carry into the whole part") << u"0."_s + QString(40, u'9')
                                                   << u"1."_s + QString(37, u'0');
        // Zeros beyond the limit are dropped without changing the value.
        QTest::addRow("trailing zeros beyond 38 digits") << u"1."_s + QString(40, u'0')
                                                         << u"1."_s + QString(37, u'0');
        QTest::addRow("50 fraction digits") << u"0."_s + QString(50, u'3') << u"0."_s + QString(38, u'3');
        QTest::addRow("tiny exponent") << u"1E-77"_s << zero38;
        QTest::addRow("exponent rounds up") << u"5E-39"_s << tiny38;
        QTest::addRow("zero with a large exponent") << u"0E500"_s << u"0"_s;
        QTest::addRow("39 digits and places") << u"1."_s + QString(37, u'0') + u"11"_s << QString();
        QTest::addRow("39 whole digits") << u"1"_s + QString(38, u'0') << QString();
        QTest::addRow("exponent overflows 38 digits") << u"1E38"_s << QString();
        QTest::addRow("exponent beyond the limit") << u"1E-10000"_s << QString();
    }
    void longTextsRoundExactlyOrAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Decimal d;
        // fromString must succeed exactly when a result is expected. Refused texts make parse
        // throw with a message quoting the text.
        QCOMPARE(Decimal::fromString(text, d), !expected.isEmpty());
        if (expected.isEmpty()) {
            try {
                Decimal::parse(text);
                QFAIL("the text was accepted");
            } catch (const ModuleError &e) {
                QCOMPARE(e.message(), u"'"_s + text + u"' não é um valor decimal válido"_s);
            }
            return;
        }
        QCOMPARE(d.toString(), expected);
        // Comparing with the parsed expected text checks the value, not just how it is written.
        QCOMPARE(d, Decimal::parse(expected));
    }

    void roundsHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");
        // As a double, 2.675 lies slightly below 2.675, yet fromDouble rounds it to 2.68.
        QTest::addRow("binary near half") << 2.675 << 2 << u"2.68"_s;
        QTest::addRow("negative half") << -0.125 << 2 << u"-0.13"_s;
        // The scale sets the places written, padding 0.1 to 0.100.
        QTest::addRow("tenth stays exact") << 0.1 << 3 << u"0.100"_s;
        QTest::addRow("to whole") << 1234.5 << 0 << u"1235"_s;
    }
    void roundsHalfAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(int, scale);
        QFETCH(QString, expected);
        QCOMPARE(Decimal::fromDouble(value, scale).toString(), expected);
    }

    // The quick conversion must give the very double that parsing the exact text gives.
    void toDoubleMatchesParsingTheText()
    {
        const QStringList samples = {u"0.1"_s, u"0.3"_s, u"-2.675"_s, u"1234567.891"_s,
                                     u"9007199254740991"_s, u"9007199254740993"_s,
                                     u"0.000000000000000000001"_s, u"123456789.123456789"_s,
                                     u"-99999999999999999999.5"_s};
        for (const QString &text : samples)
            QCOMPARE(Decimal::parse(text).toDouble(), text.toDouble());
        // A deterministic sweep over weights with three decimals, the plant's common case.
        quint64 x = 88172645463325252ull;
        // A xorshift generator from a fixed seed gives the same 20000 samples on every run. Each
        // sample has a whole part between -50000000000 and 49999999999 and three places padded
        // with zeros, so 7 becomes "007".
        for (int i = 0; i < 20000; ++i) {
            x ^= x << 13; x ^= x >> 7; x ^= x << 17;
            const QString text = QString::number(qint64(x % 100000000000ull) - 50000000000ll)
                                 + u'.' + QString::number(x % 1000).rightJustified(3, u'0');
            QCOMPARE(Decimal::parse(text).toDouble(), text.toDouble());
        }
    }

    void comparesByValueAcrossScales()
    {
        // Equality ignores the number of places written.
        QVERIFY(Decimal::parse(u"1.5") == Decimal::parse(u"1.500"));
        QVERIFY(Decimal::parse(u"-2.01") < Decimal::parse(u"-2"));
        QVERIFY(Decimal::parse(u"10") > Decimal::parse(u"9.999"));
        QVERIFY(Decimal::parse(u"12345678901234567890.5") > Decimal::parse(u"12345678901234567890.49"));
        QCOMPARE(Decimal::parse(u"1234.5").toDouble(), 1234.5);
        // toInt64 truncates toward zero: -7.9 gives -7.
        QCOMPARE(Decimal::parse(u"-7.9").toInt64(), -7);
        // Through QVariant a Decimal converts to its dotted text.
        QCOMPARE(QVariant::fromValue(Decimal::parse(u"3.25")).toString(), u"3.25"_s);
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
