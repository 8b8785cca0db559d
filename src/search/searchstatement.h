// The statement mechanics every search window shares: the wrapped caller's query with
// its WHERE and ORDER BY marker entries, the region rewrites, the operator list, the
// predicate and the case options. Typed text reaches SQL only as a string literal and
// column names only as double-quoted identifiers.
#pragma once

#include <QString>
#include <QStringList>

// Style of a search window's call: the grid alone, or the grid with the search controls.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace SearchStatement {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>", in list order.
const QStringList &operators();

// The case options of the search panel, in the order of their buttons.
enum class CaseOption { Upper, Lower, Identical };

// Entries "SELECT * FROM (", `sql` as one entry, ")", the two markers and, when
// `orderField` is not blank, ORDER BY and the trimmed name quoted.
QStringList wrap(const QString &sql, const QString &orderField = QString());

// Index of the last entry containing `marker`; -1 when none does.
qsizetype findMarker(const QStringList &entries, const QString &marker);

// Replaces the WHERE region (the WHERE marker up to, not including, the ORDER BY marker)
// by the marker and `whereLine`. Throws ModuleError when a marker is missing.
void replaceWhere(QStringList &entries, const QString &whereLine);

// Drops the ORDER BY marker and every entry after it, then appends the marker and,
// when `orderByLine` is not empty, that line. Throws ModuleError when the marker is missing.
void replaceOrderBy(QStringList &entries, const QString &orderByLine);

// `name` in double quotes with every double quote inside doubled.
QString quoteIdentifier(const QString &name);

// `value` in apostrophes with every apostrophe inside doubled.
QString stringLiteral(const QString &value);

// The comparison for operator entry `operador` and the trimmed `valor`: LIKE with the
// pattern for the first three entries, else the entry itself; always a text literal.
// % and _ typed by the user keep their LIKE meaning.
QString Predicado(const QString &operador, const QString &valor);

// The search text as the case option compares it.
QString caseValue(CaseOption option, const QString &text);

// The quoted column, passed to Upper or Lower by the case option.
QString columnExpression(CaseOption option, const QString &column);

// "WHERE <column expression> <predicate>" for a search.
QString whereLine(CaseOption option, const QString &column, const QString &operador,
                  const QString &text);

// "ORDER BY <quoted column>".
QString orderByLine(const QString &column);

} // namespace SearchStatement
