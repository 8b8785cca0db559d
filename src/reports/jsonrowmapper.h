// Turns dataset rows into JSON objects through a list of TDeDadosParaJSON mappings, with
// each value checked against its kind: numbers keep their exact decimal digits, dates
// become ISO 8601 texts, and a value that does not fit fails naming column and value.
#pragma once

#include "reports/tdedadosparajson.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class JsonWriter;

// How a dataset that delivers numbers and dates as finished text wrote them.
struct JsonTextForms
{
    QChar decimalSeparator = QLatin1Char('.');
    QChar groupSeparator;  // null: no grouping
    // Qt date format of dates given as text besides ISO 8601; "yy" reads as Oracle's RR
    // (the century nearest the current year). Empty: ISO only.
    QString dateFormat;
    // A text that stands for "no value" in columns of other kinds than String.
    QString noValue;
};

class JsonRowMapper
{
public:
    using TextForms = JsonTextForms;

    // Resolves each mapping's column among `fields` (without letter case). A column the
    // dataset lacks is a ModuleError naming it, so nothing is written with a bad list.
    JsonRowMapper(TDeDadosParaJSONList mappings, const QStringList &fields, TextForms forms = {});

    const TDeDadosParaJSONList &mappings() const { return m_mappings; }

    // The values of `row` (in the order of `fields`) converted to their kinds, in
    // mapping order. Throws ModuleError on the first value that does not fit.
    QVariantList values(const QVariantList &row) const;
    // `row` as one JSON object, members in mapping order.
    void write(JsonWriter &out, const QVariantList &row) const;
    // The members alone, into an object the caller has begun.
    void writeMembers(JsonWriter &out, const QVariantList &row) const;

    // One value converted to the mapping's kind: a null QVariant for a null value, else
    // QString (String), Decimal (Numeric, Integer at scale 0, Money at scale 2), bool,
    // QDate or QDateTime (whole seconds). Throws ModuleError naming the column and value.
    static QVariant convert(const QVariant &value, const TDeDadosParaJSON &mapping,
                            const TextForms &forms = {});
    // The JSON token of a converted value.
    static QByteArray jsonToken(const QVariant &converted);

private:
    TDeDadosParaJSONList m_mappings;
    QList<int> m_columns;
    TextForms m_forms;
};
