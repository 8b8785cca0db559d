// The search windows' statements, built from what a person types and the names a host's
// query gives: the first line is the search column, the second the order column, the third
// the host's query, the rest the typed text. For every operator and case option the typed
// text stays inside one string literal and the column inside one quoted name; the search
// adds no parameter to the statement; the region rewrites leave one WHERE line and one
// ORDER BY line; and the in-memory filter the lookup builds from the same text finds the
// row that holds exactly that text.
#include "common/moduleerror.h"
#include "data/field.h"
#include "data/filterexpression.h"
#include "data/sqltext.h"
#include "search/searchstatement.h"
#include "sqlsegments.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;
using SearchStatement::CaseOption;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool isLike(const QString &op)
{
    return op == u"Iniciado" || op == u"Finalizado" || op == u"Contendo";
}

// What the literal must hold: the text as the case option compares it, trimmed, with the
// LIKE operators' wildcards around it.
QString expectedLiteral(const QString &op, CaseOption option, const QString &typed)
{
    const QString value = SearchStatement::caseValue(option, typed).trimmed();
    if (op == u"Iniciado")
        return value + u'%';
    if (op == u"Finalizado")
        return u'%' + value;
    if (op == u"Contendo")
        return u'%' + value + u'%';
    return value;
}

void checkWhereLine(const QString &line, CaseOption option, const QString &column, const QString &op,
                    const QString &typed)
{
    const QList<SqlSegment> s = sqlSegments(line);
    const QString function = option == CaseOption::Upper   ? u"Upper("_s
                             : option == CaseOption::Lower ? u"Lower("_s
                                                           : QString();
    require(s.size() == 4);
    require(s[0].kind == SqlSegment::Code && s[0].text == u"WHERE "_s + function);
    require(s[1].kind == SqlSegment::QuotedName && s[1].closed && s[1].value() == column);
    require(s[2].kind == SqlSegment::Code
            && s[2].text == (function.isEmpty() ? u""_s : u")"_s) + u' ' + (isLike(op) ? u"LIKE"_s : op) + u' ');
    require(s[3].kind == SqlSegment::Literal && s[3].closed
            && s[3].value() == expectedLiteral(op, option, typed));
}

QStringList expectedEntries(const QString &sql, const QString &where, const QString &orderBy)
{
    QStringList entries{u"SELECT * FROM ("_s, sql, u")"_s, SearchStatement::WhereMarker};
    if (!where.isEmpty())
        entries << where;
    entries << SearchStatement::OrderByMarker;
    if (!orderBy.isEmpty())
        entries << orderBy;
    return entries;
}

// A name holding a marker's own text is found as that marker: the host's to avoid.
bool holdsMarker(const QString &text)
{
    return text.contains(SearchStatement::WhereMarker) || text.contains(SearchStatement::OrderByMarker);
}

// The statement of a search window over `sql` through a search, a title click, a second
// search and the sort taken off again.
void checkRewrites(const QString &sql, const QString &orderField, const QString &column, const QString &typed,
                   CaseOption option)
{
    QStringList entries = SearchStatement::wrap(sql, orderField);
    const QString initialOrder = orderField.trimmed().isEmpty()
                                     ? QString()
                                     : SearchStatement::orderByLine(orderField.trimmed());
    // Only a statement the window can open before any search is searched in.
    if (!sqlClosed(entries.join(u'\n')))
        return;
    const bool checked = !holdsMarker(sql) && !holdsMarker(orderField) && !holdsMarker(column);
    if (checked)
        require(entries == expectedEntries(sql, QString(), initialOrder));
    const QStringList parameters = SqlText::parse(sql).names;

    const QString first = SearchStatement::whereLine(option, column, u"Contendo"_s, typed);
    SearchStatement::replaceWhere(entries, first);
    if (checked)
        require(entries == expectedEntries(sql, first, initialOrder));
    require(SqlText::parse(entries.join(u'\n')).names == parameters);

    const QString titleOrder = SearchStatement::orderByLine(column);
    SearchStatement::replaceOrderBy(entries, titleOrder);
    if (checked)
        require(entries == expectedEntries(sql, first, titleOrder));

    const QString second = SearchStatement::whereLine(option, column, u"="_s, typed);
    SearchStatement::replaceWhere(entries, second);
    if (checked)
        require(entries == expectedEntries(sql, second, titleOrder));
    require(SqlText::parse(entries.join(u'\n')).names == parameters);

    SearchStatement::replaceOrderBy(entries, QString());
    if (checked)
        require(entries == expectedEntries(sql, second, QString()));
}

// The lookup's in-memory search over a text column, as it filters the fetched rows.
struct MemoryFilter
{
    Field name{nullptr, 0, u"NOME"_s, QMetaType::fromType<QString>(), false};
    QList<Field *> fields{&name};

    void check(const QString &op, CaseOption option, const QString &typed)
    {
        const QString value = SearchStatement::caseValue(option, typed);
        if (value.trimmed().isEmpty())
            return;
        std::unique_ptr<FilterExpression> filter;
        try {
            filter = FilterExpression::parse(name.name() + u' ' + SearchStatement::Predicado(op, value), fields);
        } catch (const ModuleError &) {
            // Any text is a value of a text column.
            __builtin_trap();
        }
        require(filter != nullptr);
        const bool equalMatches = op != u"<" && op != u">" && op != u"<>";
        require(filter->matches({QVariant(value.trimmed())}) == equalMatches);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MemoryFilter memory;
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList parts = input.split(u'\n');
    while (parts.size() < 4)
        parts << QString();
    const QString column = parts.at(0);
    const QString orderField = parts.at(1);
    const QString sql = parts.at(2);
    const QString typed = parts.mid(3).join(u'\n');

    for (const CaseOption option : {CaseOption::Upper, CaseOption::Lower, CaseOption::Identical}) {
        for (const QString &op : SearchStatement::operators()) {
            checkWhereLine(SearchStatement::whereLine(option, column, op, typed), option, column, op, typed);
            memory.check(op, option, typed);
        }
        checkRewrites(sql, orderField, column, typed, option);
    }

    // The title click's line: one quoted name after the keywords, nothing else.
    const QList<SqlSegment> order = sqlSegments(SearchStatement::orderByLine(column));
    require(order.size() == 2 && order[0].kind == SqlSegment::Code && order[0].text == u"ORDER BY "_s
            && order[1].kind == SqlSegment::QuotedName && order[1].closed && order[1].value() == column);
    return 0;
}
