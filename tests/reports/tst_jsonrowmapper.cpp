// The data-to-JSON column mapping: every kind with a typical value, a boundary, null and
// a value that does not fit; rows as objects; the JSON text writer; and the session's
// number and date texts learned from samples.
#include "common/moduleerror.h"
#include "data/decimal.h"
#include "reports/jsonrowmapper.h"
#include "reports/jsonwriter.h"
#include "reports/sessiontextforms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

using Kind = TDeDadosParaJSON::Kind;

namespace {

// Wraps a Decimal parsed from text in a QVariant, so the rows feed the mapper exact decimals with
// their scale rather than doubles. For example, "012.50" keeps its two places and comes out as
// "12.50" in the string row.
QVariant dec(const char *text)
{
    return QVariant::fromValue(Decimal::parse(QString::fromLatin1(text)));
}

// The plant's session: "1.234,5" and "DD/MM/RR", "-" for none.
JsonTextForms plantForms()
{
    // These are the same samples as the "plant" row of sessionTextForms_data, which expects them
    // to yield a "," decimal, a "." group, "dd/MM/yy" and "-" as the no-value text.
    return SessionTextForms::fromSamples(u"1.234,5"_s, u"22/11/33"_s);
}

} // namespace

// Each _data slot fills the table for the slot of the same name, which then runs once per row.
class TestJsonRowMapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data();
    void kinds();
    void missingColumnFailsBeforeAnyRow();
    void rowBecomesObjectInMappingOrder();
    void writerEscapesAndNests();
    void sessionTextForms_data();
    void sessionTextForms();
};

void TestJsonRowMapper::kinds_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("plant");       // read texts with the plant session's forms
    // An empty expected text stands for a failing case. kinds() treats it as "convert must throw",
    // because no valid JSON token is empty.
    QTest::addColumn<QByteArray>("json");  // empty: the value does not fit

    const QByteArray misfit;
    // A null QVariant that still carries the double type. The Numeric, Integer and Money rows use
    // it, so their null cases start from a typed null rather than an invalid QVariant.
    const QVariant null = QVariant(QMetaType::fromType<double>());

    QTest::addRow("string typical") << Kind::String << QVariant(u"Picanha"_s) << false << QByteArray("\"Picanha\"");
    QTest::addRow("string empty") << Kind::String << QVariant(u""_s) << false << QByteArray("\"\"");
    // Under plant forms a dash stays text for a String column. The Numeric and Date rows below
    // read the same dash as no value.
    QTest::addRow("string keeps a dash") << Kind::String << QVariant(u"-"_s) << true << QByteArray("\"-\"");
    QTest::addRow("string from a decimal") << Kind::String << dec("012.50") << false << QByteArray("\"12.50\"");
    QTest::addRow("string null") << Kind::String << QVariant(QMetaType::fromType<QString>()) << false << QByteArray("null");
    // Raw bytes have no text reading, so this row must raise an error rather than produce a
    // string.
    QTest::addRow("string from bytes") << Kind::String << QVariant(QByteArray("\x01\x02")) << false << misfit;

    QTest::addRow("numeric decimal") << Kind::Numeric << dec("1234.567") << false << QByteArray("1234.567");
    // The double 1234.567 must print as its shortest decimal digits, not as the longer expansion
    // of its binary value.
    QTest::addRow("numeric double keeps its digits") << Kind::Numeric << QVariant(1234.567) << false << QByteArray("1234.567");
    QTest::addRow("numeric double 0.1") << Kind::Numeric << QVariant(0.1) << false << QByteArray("0.1");
    // Thirty-eight digits are more than a double holds exactly, so only the Decimal path can keep
    // them all.
    QTest::addRow("numeric 38 digits") << Kind::Numeric << dec("12345678901234567890123456789012345678") << false
                                       << QByteArray("12345678901234567890123456789012345678");
    // Under plant forms "." groups and "," separates the fraction, so "1.246,845" reads as
    // 1246.845.
    QTest::addRow("numeric plant text") << Kind::Numeric << QVariant(u"1.246,845"_s) << true << QByteArray("1246.845");
    QTest::addRow("numeric plant text, no grouping") << Kind::Numeric << QVariant(u"12,345"_s) << true << QByteArray("12.345");
    QTest::addRow("numeric dash is none") << Kind::Numeric << QVariant(u"-"_s) << true << QByteArray("null");
    QTest::addRow("numeric null") << Kind::Numeric << null << false << QByteArray("null");
    QTest::addRow("numeric word") << Kind::Numeric << QVariant(u"abc"_s) << false << misfit;
    // With "." as the group mark, "1246.845" has a group of three digits in the wrong place, so it
    // fails instead of reading as a fraction.
    QTest::addRow("numeric dot under plant forms") << Kind::Numeric << QVariant(u"1246.845"_s) << true << misfit;
    QTest::addRow("numeric misplaced group") << Kind::Numeric << QVariant(u"12.46,8"_s) << true << misfit;
    // Default forms carry no no-value text, so a bare dash is just a bad number.
    QTest::addRow("numeric dash without forms") << Kind::Numeric << QVariant(u"-"_s) << false << misfit;
    QTest::addRow("numeric not a number") << Kind::Numeric << QVariant(std::numeric_limits<double>::quiet_NaN())
                                          << false << misfit;
    QTest::addRow("numeric boolean") << Kind::Numeric << QVariant(true) << false << misfit;

    QTest::addRow("integer typical") << Kind::Integer << QVariant(qint64(42)) << false << QByteArray("42");
    // A Decimal whose fraction is all zeros, such as 7.000, fits an integer and prints as 7.
    QTest::addRow("integer decimal without fraction") << Kind::Integer << dec("7.000") << false << QByteArray("7");
    QTest::addRow("integer double") << Kind::Integer << QVariant(3.0) << false << QByteArray("3");
    QTest::addRow("integer largest") << Kind::Integer << QVariant(std::numeric_limits<qint64>::max()) << false
                                     << QByteArray("9223372036854775807");
    QTest::addRow("integer negative text") << Kind::Integer << QVariant(u"-5"_s) << false << QByteArray("-5");
    // Under plant forms the dot is a group mark, so "1.234" is 1234, not one point two.
    QTest::addRow("integer plant text") << Kind::Integer << QVariant(u"1.234"_s) << true << QByteArray("1234");
    QTest::addRow("integer null") << Kind::Integer << null << false << QByteArray("null");
    QTest::addRow("integer fraction") << Kind::Integer << QVariant(2.5) << false << misfit;
    // Even the smallest nonzero fraction rejects the value, not only the halves.
    QTest::addRow("integer smallest fraction") << Kind::Integer << dec("1.001") << false << misfit;

    QTest::addRow("boolean true") << Kind::Boolean << QVariant(true) << false << QByteArray("true");
    // Booleans accept S and N in any case, 1 and 0 as numbers or text, and true or false in any
    // case. The failing rows show that X, 2 and "Sim" are refused.
    QTest::addRow("boolean S") << Kind::Boolean << QVariant(u"S"_s) << false << QByteArray("true");
    QTest::addRow("boolean n") << Kind::Boolean << QVariant(u"n"_s) << false << QByteArray("false");
    QTest::addRow("boolean 1") << Kind::Boolean << QVariant(qint64(1)) << false << QByteArray("true");
    QTest::addRow("boolean text 0") << Kind::Boolean << QVariant(u"0"_s) << false << QByteArray("false");
    QTest::addRow("boolean TRUE") << Kind::Boolean << QVariant(u"TRUE"_s) << false << QByteArray("true");
    QTest::addRow("boolean false") << Kind::Boolean << QVariant(u"false"_s) << false << QByteArray("false");
    QTest::addRow("boolean null") << Kind::Boolean << QVariant(QMetaType::fromType<QString>()) << false << QByteArray("null");
    QTest::addRow("boolean X") << Kind::Boolean << QVariant(u"X"_s) << false << misfit;
    QTest::addRow("boolean 2") << Kind::Boolean << QVariant(qint64(2)) << false << misfit;
    QTest::addRow("boolean Sim") << Kind::Boolean << QVariant(u"Sim"_s) << false << misfit;

    QTest::addRow("date typical") << Kind::Date << QVariant(QDate(2024, 3, 5)) << false << QByteArray("\"2024-03-05\"");
    QTest::addRow("date leap day") << Kind::Date << QVariant(QDate(2024, 2, 29)) << false << QByteArray("\"2024-02-29\"");
    // A date-time at midnight reduces to its date. The "with a time of day" row shows that any
    // other time is refused.
    QTest::addRow("date from midnight") << Kind::Date << QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))) << false
                                        << QByteArray("\"2024-03-01\"");
    QTest::addRow("date stored text") << Kind::Date << QVariant(u"2024-02-29 00:00:00"_s) << false
                                      << QByteArray("\"2024-02-29\"");
    // Plant text is read day first with a two-digit year, so "02/03/24" becomes 2 March 2024. The
    // next row reads "99" as 1999.
    QTest::addRow("date plant text") << Kind::Date << QVariant(u"02/03/24"_s) << true << QByteArray("\"2024-03-02\"");
    QTest::addRow("date plant text, last century") << Kind::Date << QVariant(u"31/12/99"_s) << true
                                                   << QByteArray("\"1999-12-31\"");
    QTest::addRow("date dash is none") << Kind::Date << QVariant(u"-"_s) << true << QByteArray("null");
    QTest::addRow("date null") << Kind::Date << QVariant(QMetaType::fromType<QDate>()) << false << QByteArray("null");
    QTest::addRow("date with a time of day") << Kind::Date << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30)))
                                             << false << misfit;
    // A day that the month lacks, such as 31 February, fails even though its shape matches the
    // form.
    QTest::addRow("date no such day") << Kind::Date << QVariant(u"31/02/24"_s) << true << misfit;
    QTest::addRow("date plant text without forms") << Kind::Date << QVariant(u"02/03/24"_s) << false << misfit;
    QTest::addRow("date number") << Kind::Date << QVariant(qint64(20240305)) << false << misfit;

    // The 250 milliseconds are dropped; the token ends at whole seconds.
    QTest::addRow("date-time typical") << Kind::DateTime << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15, 250)))
                                       << false << QByteArray("\"2024-03-05T08:30:15\"");
    // A bare date becomes a date-time at midnight.
    QTest::addRow("date-time from a date") << Kind::DateTime << QVariant(QDate(2024, 12, 31)) << false
                                           << QByteArray("\"2024-12-31T00:00:00\"");
    QTest::addRow("date-time last second") << Kind::DateTime << QVariant(u"2024-03-05 23:59:59"_s) << false
                                           << QByteArray("\"2024-03-05T23:59:59\"");
    QTest::addRow("date-time null") << Kind::DateTime << QVariant(QMetaType::fromType<QDateTime>()) << false
                                    << QByteArray("null");
    QTest::addRow("date-time hour 25") << Kind::DateTime << QVariant(u"2024-03-05 25:00:00"_s) << false << misfit;
    QTest::addRow("date-time number") << Kind::DateTime << QVariant(12.0) << false << misfit;

    // Money always prints two places: 1234.5 gives 1234.50, 0 gives 0.00 and 19.9000 gives 19.90.
    // A third nonzero place, as in 12.345, is refused rather than rounded.
    QTest::addRow("money typical") << Kind::Money << dec("1234.5") << false << QByteArray("1234.50");
    QTest::addRow("money zero") << Kind::Money << QVariant(qint64(0)) << false << QByteArray("0.00");
    QTest::addRow("money one cent below zero") << Kind::Money << dec("-0.01") << false << QByteArray("-0.01");
    QTest::addRow("money trailing zeros") << Kind::Money << dec("19.9000") << false << QByteArray("19.90");
    QTest::addRow("money plant text") << Kind::Money << QVariant(u"1.234,56"_s) << true << QByteArray("1234.56");
    QTest::addRow("money null") << Kind::Money << null << false << QByteArray("null");
    QTest::addRow("money fraction of a cent") << Kind::Money << dec("12.345") << false << misfit;
    // A currency sign makes the text unreadable as money.
    QTest::addRow("money word") << Kind::Money << QVariant(u"R$ 10"_s) << false << misfit;
}

void TestJsonRowMapper::kinds()
{
    QFETCH(Kind, kind);
    QFETCH(QVariant, value);
    QFETCH(bool, plant);
    QFETCH(QByteArray, json);
    // The column name is chosen so that the error message check can find it.
    const TDeDadosParaJSON mapping{u"COLUNA_X"_s, u"colunaX"_s, kind};
    // Rows marked plant read texts with the plant forms. All other rows use default forms, which
    // have no separators and no no-value text.
    const JsonTextForms forms = plant ? plantForms() : JsonTextForms{};
    if (json.isEmpty()) {
        try {
            const QVariant converted = JsonRowMapper::convert(value, mapping, forms);
            // If conversion succeeds where it should fail, the failure message shows the token it
            // produced.
            QFAIL(qPrintable(u"converted to "_s + QString::fromUtf8(JsonRowMapper::jsonToken(converted))));
        } catch (const ModuleError &e) {
            // The message names the column and the kind.
            QVERIFY2(e.message().contains(u"COLUNA_X"_s), qPrintable(e.message()));
            // The message must also name the kind, using the mapping's own kind text.
            QVERIFY2(e.message().contains(TDeDadosParaJSON::kindText(kind)), qPrintable(e.message()));
        }
        return;
    }
    // Successful rows are compared as the exact JSON token text, so the digits, quotes and scale
    // all count.
    QCOMPARE(JsonRowMapper::jsonToken(JsonRowMapper::convert(value, mapping, forms)), json);
}

void TestJsonRowMapper::missingColumnFailsBeforeAnyRow()
{
    // "PESO" finds "peso" without regard to case, but "PESO_BRUTO" has no column in the query. The
    // extra query column "volumes" is not an error.
    const TDeDadosParaJSONList list = {{u"PESO"_s, u"peso"_s, Kind::Numeric},
                                       {u"PESO_BRUTO"_s, u"pesoBruto"_s, Kind::Numeric}};
    try {
        // The constructor itself must throw, so the check happens before any row is written.
        JsonRowMapper mapper(list, {u"peso"_s, u"volumes"_s});
        QFAIL("no error");
    } catch (const ModuleError &e) {
        // The message has to name both the column name and the JSON name of the missing mapping.
        QVERIFY2(e.message().contains(u"PESO_BRUTO"_s) && e.message().contains(u"pesoBruto"_s), qPrintable(e.message()));
    }
}

void TestJsonRowMapper::rowBecomesObjectInMappingOrder()
{
    const TDeDadosParaJSONList list = {{u"VOLUMES"_s, u"volumes"_s, Kind::Integer},
                                       {u"descricao"_s, u"descricao"_s, Kind::String},
                                       {u"PESO"_s, u"peso"_s, Kind::Numeric},
                                       {u"ATIVO"_s, u"ativo"_s, Kind::Boolean}};
    // Columns matched without case and in any order; unmapped columns are left out.
    const JsonRowMapper mapper(list, {u"PESO"_s, u"OUTRA"_s, u"Descricao"_s, u"volumes"_s, u"ativo"_s});
    JsonWriter out;
    // Values line up with the column list given above: 10.100 goes to PESO, "ignorada" to the
    // unmapped OUTRA, and so on.
    mapper.write(out, {dec("10.100"), u"ignorada"_s, u"Verificação de PH\rPSO/PHS"_s, qint64(3), u"N"_s});
    const QByteArray text = out.take();
    // Keys follow the mapping list, not the column order. The Numeric 10.100 keeps its trailing
    // zero, the carriage return is escaped, and "N" becomes false.
    QCOMPARE(text, QByteArray("{\n  \"volumes\": 3,\n  \"descricao\": \"Verificação de PH\\rPSO/PHS\",\n"
                              "  \"peso\": 10.100,\n  \"ativo\": false\n}\n"));
    QJsonParseError error;
    // Parsing the text back proves it is valid JSON and that the escaped carriage return
    // round-trips.
    const QJsonObject parsed = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(parsed.value(u"descricao"_s).toString(), u"Verificação de PH\rPSO/PHS"_s);
}

void TestJsonRowMapper::writerEscapesAndNests()
{
    JsonWriter out;
    out.beginObject();
    out.key(u"texto");
    // The string holds a quote, a backslash, a tab and the control character 0x01, each of which
    // needs its own escape.
    out.string(u"aspas \" barra \\ tab \t nulo \x01 fim"_s);
    out.key(u"vazio");
    out.beginArray();
    out.endArray();
    out.key(u"lista");
    out.beginArray();
    // token writes its text as it is, so "1.50" stays unquoted and keeps its zero.
    out.token("1.50");
    out.beginObject();
    out.endObject();
    out.null();
    out.endArray();
    out.endObject();
    const QByteArray text = out.take();
    QVERIFY(text.contains("\"aspas \\\" barra \\\\ tab \\t nulo \\u0001 fim\""));
    QVERIFY(text.contains("1.50"));
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(parsed.value(u"texto"_s).toString(), u"aspas \" barra \\ tab \t nulo \x01 fim"_s);
    // The list holds three entries: the raw token, the empty object and the null.
    QCOMPARE(parsed.value(u"lista"_s).toArray().size(), 3);
    QVERIFY(parsed.value(u"vazio"_s).toArray().isEmpty());
}

void TestJsonRowMapper::sessionTextForms_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("dateFormat");
    QTest::addRow("plant") << u"1.234,5"_s << u"22/11/33"_s << u","_s << u"."_s << u"dd/MM/yy"_s;
    // The four-digit year in the sample yields "yyyy", and the dots yield the separators of the
    // format.
    QTest::addRow("four-digit year") << u"1,234.5"_s << u"22.11.2033"_s << u"."_s << u","_s << u"dd.MM.yyyy"_s;
    // Here 22 can only be a day, so the first part is the month and the expected format is
    // MM-dd-yy.
    QTest::addRow("month first") << u"1 234,5"_s << u"11-22-33"_s << u","_s << u" "_s << u"MM-dd-yy"_s;
    QTest::addRow("ISO order without separators") << u"1.234,5"_s << u"20331122"_s << u","_s << u"."_s
                                                   << u"yyyyMMdd"_s;
    // A null expected format means the date sample could not be learned.
    QTest::addRow("month names are not read") << u"1,234.5"_s << u"22-NOV-33"_s << u"."_s << u","_s << QString();
    QTest::addRow("a time of day is not read") << u"1,234.5"_s << u"22/11/33 00:00"_s << u"."_s << u","_s << QString();
    // A number sample with no grouping gives a null group separator, expected here as a null
    // QString.
    QTest::addRow("odd number text") << u"1234.5"_s << u"22/11/33"_s << u"."_s << QString() << u"dd/MM/yy"_s;
}

void TestJsonRowMapper::sessionTextForms()
{
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, decimal);
    QFETCH(QString, group);
    QFETCH(QString, dateFormat);
    const JsonTextForms forms = SessionTextForms::fromSamples(number, date);
    QCOMPARE(QString(forms.decimalSeparator), decimal);
    // A null QChar is turned into a null QString, so the "odd number text" row can state "no
    // group" directly.
    QCOMPARE(forms.groupSeparator.isNull() ? QString() : QString(forms.groupSeparator), group);
    QCOMPARE(forms.dateFormat, dateFormat);
    // The no-value text is the same for every row, whatever the samples are.
    QCOMPARE(forms.noValue, u"-"_s);
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object. The moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_APPLESS_MAIN(TestJsonRowMapper)
#include "tst_jsonrowmapper.moc"
