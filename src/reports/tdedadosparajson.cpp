// The JSON kinds as messages name them.
#include "reports/tdedadosparajson.h"

using namespace Qt::StringLiterals;

// Each kind gives a Portuguese phrase with its article, so a message can use it directly after a
// verb; the Boolean phrase also lists the accepted spellings.
QString TDeDadosParaJSON::kindText(Kind kind)
{
    switch (kind) {
    case Kind::String: return u"um texto"_s;
    case Kind::Numeric: return u"um número"_s;
    case Kind::Integer: return u"um número inteiro"_s;
    case Kind::Boolean: return u"um valor lógico (1/0, S/N, true/false)"_s;
    case Kind::Date: return u"uma data sem hora"_s;
    case Kind::DateTime: return u"uma data e hora"_s;
    case Kind::Money: return u"um valor monetário de até duas casas decimais"_s;
    }
    // Only a value cast from outside the enumerators gets here, and it gets an empty text.
    return {};
}
