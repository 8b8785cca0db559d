// Statement mechanics shared by the search windows.
#include "search/searchstatement.h"

#include "common/moduleerror.h"

using namespace Qt::StringLiterals;

namespace SearchStatement {

const QStringList &operators()
{
    // The order matters: a caller picks an entry by position, Predicado recognises the first three
    // by text, and the other entries go into SQL as written.
    static const QStringList list{u"Iniciado"_s, u"Finalizado"_s, u"Contendo"_s, u"="_s, u"<"_s,
                                  u"<="_s,       u">"_s,          u">="_s,       u"<>"_s};
    return list;
}

QStringList wrap(const QString &sql, const QString &orderField)
{
    // Example: wrap("SELECT a FROM t", " a ") gives the entries "SELECT * FROM (", the SQL, ")",
    // the WHERE marker, the ORDER BY marker and ORDER BY "a".
    QStringList entries{u"SELECT * FROM ("_s, sql, u")"_s, WhereMarker, OrderByMarker};
    if (!orderField.trimmed().isEmpty())
        entries << orderByLine(orderField.trimmed());
    return entries;
}

qsizetype findMarker(const QStringList &entries, const QString &marker)
{
    // Searching from the end finds the last match, so marker text that also appears in the
    // caller's SQL entry (index 1, before the markers) is passed over.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).contains(marker))
            return i;
    }
    return -1;
}

namespace {
qsizetype requireMarker(const QStringList &entries, const QString &marker)
{
    const qsizetype at = findMarker(entries, marker);
    if (at < 0)
        throw ModuleError(u"A instrução de pesquisa não tem o marcador %1."_s.arg(marker));
    return at;
}
} // namespace

void replaceWhere(QStringList &entries, const QString &whereLine)
{
    const qsizetype where = requireMarker(entries, WhereMarker);
    const qsizetype orderBy = requireMarker(entries, OrderByMarker);
    // A WHERE marker after the ORDER BY marker leaves an empty region: nothing to drop.
    const qsizetype count = std::max<qsizetype>(0, orderBy - where);
    // Example: with the WHERE marker at 3, an old WHERE line at 4 and the ORDER BY marker at 5,
    // count 2 removes both entries. The marker and the new line are then reinserted at 3 and 4,
    // and ORDER BY stays at 5.
    entries.remove(where, count);
    entries.insert(where, WhereMarker);
    entries.insert(where + 1, whereLine);
}

void replaceOrderBy(QStringList &entries, const QString &orderByLine)
{
    const qsizetype orderBy = requireMarker(entries, OrderByMarker);
    // Everything from the marker on is dropped, so an ORDER BY from wrap or from an earlier click
    // is replaced, never stacked.
    entries.resize(orderBy);
    entries << OrderByMarker;
    if (!orderByLine.isEmpty())
        entries << orderByLine;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString stringLiteral(const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

QString Predicado(const QString &operador, const QString &valor)
{
    const QString value = valor.trimmed();
    // Example: Contendo with "  ab " gives LIKE '%ab%'; = with O'Neil gives = 'O''Neil'.
    if (operador == u"Iniciado")
        return u"LIKE "_s + stringLiteral(value + u'%');
    if (operador == u"Finalizado")
        return u"LIKE "_s + stringLiteral(u'%' + value);
    if (operador == u"Contendo")
        return u"LIKE "_s + stringLiteral(u'%' + value + u'%');
    return operador + u' ' + stringLiteral(value);
}

QString caseValue(CaseOption option, const QString &text)
{
    switch (option) {
    case CaseOption::Upper:
        return text.toUpper();
    case CaseOption::Lower:
        return text.toLower();
    case CaseOption::Identical:
        break;
    }
    return text;
}

QString columnExpression(CaseOption option, const QString &column)
{
    switch (option) {
    case CaseOption::Upper:
        return u"Upper("_s + quoteIdentifier(column) + u')';
    case CaseOption::Lower:
        return u"Lower("_s + quoteIdentifier(column) + u')';
    case CaseOption::Identical:
        break;
    }
    return quoteIdentifier(column);
}

QString whereLine(CaseOption option, const QString &column, const QString &operador,
                  const QString &text)
{
    // Both sides follow the case option: with Upper, Iniciado, column Nome and text silva give
    // WHERE Upper("Nome") LIKE 'SILVA%'.
    return u"WHERE "_s + columnExpression(option, column) + u' '
        + Predicado(operador, caseValue(option, text));
}

QString orderByLine(const QString &column)
{
    return u"ORDER BY "_s + quoteIdentifier(column);
}

} // namespace SearchStatement
