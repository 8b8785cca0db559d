// One entry of a data-to-JSON column mapping: which dataset column feeds which field of
// an API object, and the JSON kind its value takes there.
#pragma once

#include <QList>
#include <QString>

struct TDeDadosParaJSON
{
    enum class Kind { String, Numeric, Integer, Boolean, Date, DateTime, Money };

    QString column;  // dataset column name, matched without letter case
    QString field;   // API field name, written as given
    Kind kind = Kind::String;

    // What a value of `kind` is, as a message says it ("um número inteiro").
    static QString kindText(Kind kind);
};

using TDeDadosParaJSONList = QList<TDeDadosParaJSON>;
