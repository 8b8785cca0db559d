// How the database session writes numbers and dates as text (its national-language
// settings), learned from two sample values, so that the report's finished texts can be
// read back as data.
#pragma once

#include "reports/jsonrowmapper.h"

#include <QDate>

class Connection;

class SessionTextForms
{
public:
    // The sample values the session writes.
    static constexpr double SampleNumber = 1234.5;      // with the model 'FM9G990D0'
    static QDate sampleDate() { return QDate(2033, 11, 22); }  // with the session's date format

    // Runs the sample statement on `connection`; "-" stands for no value, as in the
    // report's records. Errors carry the database's message.
    static JsonRowMapper::TextForms read(Connection &connection);
    // The forms behind the two sample texts. A date text whose format is not made of
    // day, month and year digits leaves dateFormat empty (ISO dates only); a number text
    // of another shape keeps the plain '.' decimal.
    static JsonRowMapper::TextForms fromSamples(const QString &number, const QString &date);
};
