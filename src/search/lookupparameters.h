// The :name parameters of a lookup query: derived from its text by a plain colon scan and
// written back into the text as literals before the query runs. No widgets, no database.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Decimal;
class QDate;
class QDateTime;

// One input parameter of a lookup query. Setting a value through one of the typed setters
// also sets the data type that decides how the value is written into the text.
class LookupParam
{
public:
    enum DataType { Unknown, Text, SmallInt, Integer, Float, FixedDecimal, Date, DateTime, Timestamp };

    LookupParam() = default;
    explicit LookupParam(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    DataType dataType() const { return m_dataType; }
    const QVariant &value() const { return m_value; }
    // A parameter nobody set keeps Unknown and is never substituted.
    void setValue(const QVariant &value, DataType type);
    void clear() { setValue(QVariant(), Unknown); }

    void setAsString(const QString &value) { setValue(value, Text); }
    void setAsSmallInt(int value) { setValue(value, SmallInt); }
    void setAsInteger(qint64 value) { setValue(value, Integer); }
    void setAsFloat(double value) { setValue(value, Float); }
    // `value` may be a Decimal, a number or its text with "." as separator.
    void setAsDecimal(const QVariant &value) { setValue(value, FixedDecimal); }
    void setAsDate(const QDate &value);
    void setAsDateTime(const QDateTime &value);
    void setAsTimestamp(const QDateTime &value);

    // The text that replaces ":name", or a null QString when nothing is replaced (type
    // Unknown). Numbers are whole numbers rounded half away from zero, negative ones in
    // parentheses; texts are string literals with apostrophes doubled; dates are day
    // numbers (see dayNumber); a null value of a known type is NULL. Throws ModuleError
    // when the value does not fit its type.
    QString sqlText() const;
    // The value as it reads inside a string literal of the query: a text with its
    // apostrophes doubled and no quotes of its own, a number or day number in digits, a
    // null value empty; a null QString for type Unknown.
    QString literalText() const;

    // Whole days since 1899-12-30, the day count of the plant's platform (1900-01-01 is 2);
    // the time of day is dropped.
    static qint64 dayNumber(const QDate &date);

private:
    Decimal number() const;

    QString m_name;
    DataType m_dataType = Unknown;
    QVariant m_value;
};

class LookupParameters
{
public:
    // One parameter per colon of `sql` outside the previous name, in order: the name runs
    // from the colon to the first blank (any white space, line ends included), ")" or ","
    // and is trimmed. Colons inside string literals count too; a name met twice gives two
    // parameters.
    static LookupParameters derive(const QString &sql);

    qsizetype count() const { return m_params.size(); }
    bool isEmpty() const { return m_params.isEmpty(); }
    LookupParam &operator[](qsizetype index) { return m_params[index]; }
    const LookupParam &operator[](qsizetype index) const { return m_params.at(index); }
    // The first parameter called `name` (without case, with or without its colon); null
    // when there is none.
    LookupParam *findParam(const QString &name);
    // As findParam; throws ModuleError when there is none.
    LookupParam &paramByName(const QString &name);
    void clear() { m_params.clear(); }

    // `sql` with, for each parameter in list order, the first ":name" not yet replaced
    // (without case, and only as a whole name: the next character is no letter, digit or
    // "_") replaced by the parameter's sqlText(). One pass over the original text: what a
    // replacement wrote is never searched again. Inside a string literal of `sql` the
    // value is written as literalText(); inside a double-quoted name or a comment ":name"
    // is not replaced. Throws ModuleError from sqlText().
    QString substitute(const QString &sql) const;

private:
    QList<LookupParam> m_params;
};
