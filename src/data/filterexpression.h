// A dataset filter of one comparison, parsed once against the dataset's fields:
// NAME = value, NAME <op> 'text' (= <> < <= > >=), NAME LIKE 'pattern'.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class Field;

class FilterExpression
{
public:
    // Throws ModuleError on a malformed expression, an unknown field, or a value that
    // does not convert to the field's type. An empty text gives null (no filtering).
    static std::unique_ptr<FilterExpression> parse(const QString &text, const QList<Field *> &fields);

    bool matches(const QList<QVariant> &row) const;
    int fieldIndex() const;

private:
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Like };
    const Field *m_field = nullptr;
    Op m_op = Op::Eq;
    QVariant m_value;
    QString m_pattern;
    // A pattern that is one literal run with % at either end or both is tested by a
    // plain text search, the common form of a search as the user types.
    enum class Shape { Any, Exact, Prefix, Suffix, Contains };
    Shape m_shape = Shape::Any;
    QString m_literal;
};
