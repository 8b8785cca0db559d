// Lookup query parameters: the colon scan and the one-pass substitution.
#include "search/lookupparameters.h"

#include "common/moduleerror.h"
#include "data/decimal.h"
#include "data/typemap.h"
#include "search/searchstatement.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Ends a parameter name in derive, so in "(:cod, :nome)" the names are cod and nome.
bool endsName(QChar c)
{
    return c.isSpace() || c == u')' || c == u',';
}

// A letter, digit or "_" right after a match means it is only the start of a longer name, as
// ":cod" inside ":codigo".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QString trimmedName(const QString &name)
{
    // Cuts white space and control characters from both ends; a name made only of them becomes
    // empty, and substitute skips empty names.
    qsizetype from = 0;
    qsizetype to = name.size();
    auto blankOrControl = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (from < to && blankOrControl(name.at(from)))
        ++from;
    while (to > from && blankOrControl(name.at(to - 1)))
        --to;
    return name.mid(from, to - from);
}

// Where each character of a statement stands, so that a value written for a parameter
// never ends a literal, a quoted name or a comment it was placed in.
enum class Place : char { Code, Literal, QuotedName, Comment };

QList<Place> places(const QString &sql)
{
    QList<Place> out(sql.size(), Place::Code);
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto mark = [&](qsizetype from, qsizetype to, Place p) {
        std::fill(out.begin() + from, out.begin() + std::min(to, n), p);
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside continues the same literal or name.
            while (end < n) {
                if (sql.at(end) == c) {
                    if (end + 1 < n && sql.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
            mark(i, end, c == u'\'' ? Place::Literal : Place::QuotedName);
        } else if (c == u'-' && next == u'-') {
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            mark(i, end, Place::Comment);
        } else if (c == u'/' && next == u'*') {
            end = sql.indexOf(u"*/"_s, i + 2);
            end = end < 0 ? n : end + 2;
            mark(i, end, Place::Comment);
        }
        i = end;
    }
    return out;
}

Decimal decimalOf(const QVariant &value, const QString &name)
{
    // A Decimal passes as is, floating values and trimmed text are converted, and any other type
    // must read as a whole number; anything else throws naming the parameter.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble(), 0);
    case QMetaType::QString: {
        Decimal d;
        if (Decimal::fromString(value.toString().trimmed(), d))
            return d;
        break;
    }
    default: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (ok)
            return Decimal(v);
        break;
    }
    }
    throw ModuleError(u"O parâmetro %1 não tem um valor numérico válido: %2"_s.arg(
        name, value.toString()));
}

QDate dateOf(const QVariant &value, const QString &name)
{
    // Date-times keep only their date; other types are parsed as text, and an invalid result
    // throws.
    QDate date;
    if (value.metaType().id() == QMetaType::QDate)
        date = value.toDate();
    else if (value.metaType().id() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else
        date = TypeMap::parseTimestamp(value.toString()).date();
    if (!date.isValid())
        throw ModuleError(u"O parâmetro %1 não tem uma data válida: %2"_s.arg(name, value.toString()));
    return date;
}

} // namespace

void LookupParam::setValue(const QVariant &value, DataType type)
{
    // Value and type always change together, so each typed setter replaces the previous type.
    m_value = value;
    m_dataType = type;
}

void LookupParam::setAsDate(const QDate &value)
{
    setValue(value, Date);
}

void LookupParam::setAsDateTime(const QDateTime &value)
{
    setValue(value, DateTime);
}

void LookupParam::setAsTimestamp(const QDateTime &value)
{
    setValue(value, Timestamp);
}

qint64 LookupParam::dayNumber(const QDate &date)
{
    // Days before the base day count negative: 1899-12-29 gives -1, which sqlText then writes in
    // parentheses.
    return QDate(1899, 12, 30).daysTo(date);
}

Decimal LookupParam::number() const
{
    switch (m_dataType) {
    case Date:
    case DateTime:
    case Timestamp:
        return Decimal(dayNumber(dateOf(m_value, m_name)));
    default:
        return decimalOf(m_value, m_name).rescaled(0);
    }
}

QString LookupParam::sqlText() const
{
    // Unknown is tested before null, so an unset parameter gives a null QString and is left
    // unreplaced, while a typed null value becomes NULL.
    if (m_dataType == Unknown)
        return {};
    if (m_value.isNull())
        return u"NULL"_s;
    if (m_dataType == Text)
        return SearchStatement::stringLiteral(m_value.toString());
    // A negative number goes in parentheses, so that "a -:n" cannot become a comment.
    const Decimal n = number();
    return n.isNegative() ? u'(' + n.toString() + u')' : n.toString();
}

QString LookupParam::literalText() const
{
    if (m_dataType == Unknown)
        return {};
    // An empty but not null QString, so inside a literal a null value leaves nothing between the
    // quotes.
    if (m_value.isNull())
        return u""_s;
    if (m_dataType == Text)
        return m_value.toString().replace(u'\'', u"''"_s);
    return number().toString();
}

LookupParameters LookupParameters::derive(const QString &sql)
{
    LookupParameters out;
    qsizetype i = 0;
    // "WHERE h = '10:30' AND c = :cod" gives two parameters, "30'" and "cod"; the first stays
    // Unknown unless set, so substitute leaves it alone.
    while ((i = sql.indexOf(u':', i)) >= 0) {
        qsizetype end = i + 1;
        while (end < sql.size() && !endsName(sql.at(end)))
            ++end;
        out.m_params.append(LookupParam(trimmedName(sql.mid(i + 1, end - i - 1))));
        // Resuming after the name means a colon inside a name starts no parameter of its own.
        i = end;
    }
    return out;
}

LookupParam *LookupParameters::findParam(const QString &name)
{
    const QString bare = name.startsWith(u':') ? name.mid(1) : name;
    for (LookupParam &p : m_params) {
        if (p.name().compare(bare, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

LookupParam &LookupParameters::paramByName(const QString &name)
{
    if (LookupParam *p = findParam(name))
        return *p;
    throw ModuleError(u"Parâmetro '%1' não encontrado na pesquisa"_s.arg(name));
}

QString LookupParameters::substitute(const QString &sql) const
{
    struct Replacement
    {
        qsizetype at;
        qsizetype length;
        QString text;
    };
    // Replacements are recorded against positions in the original text and spliced in only at the
    // end, which keeps written values out of later searches.
    QList<Replacement> done;
    const QList<Place> where = places(sql);
    // With two parameters named cod and "a = :cod OR b = :cod", the second finds the first
    // occurrence taken and moves on to the next.
    auto taken = [&](qsizetype at, qsizetype length) {
        return std::any_of(done.cbegin(), done.cend(), [at, length](const Replacement &r) {
            return at < r.at + r.length && r.at < at + length;
        });
    };

    for (const LookupParam &param : m_params) {
        const QString text = param.sqlText();
        // Unset parameters and empty names are skipped; their ":name" stays in the output as
        // written.
        if (text.isNull() || param.name().isEmpty())
            continue;
        const QString pattern = u':' + param.name();
        for (qsizetype at = sql.indexOf(pattern, 0, Qt::CaseInsensitive); at >= 0;
             at = sql.indexOf(pattern, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + pattern.size();
            if ((end < sql.size() && isNameChar(sql.at(end))) || taken(at, pattern.size()))
                continue;
            const Place place = where.at(at);
            if (place == Place::QuotedName || place == Place::Comment)
                continue;
            // Inside the query's own literal the value joins it, without quotes of its own.
            done.append({at, pattern.size(), place == Place::Literal ? param.literalText() : text});
            // Only the first usable occurrence per parameter; the rest are left for later
            // parameters of the same name.
            break;
        }
    }

    // The list is in parameter order; sorting by position lets the splice copy the text from left
    // to right, and since spans never overlap every gap is non-negative.
    std::sort(done.begin(), done.end(),
              [](const Replacement &a, const Replacement &b) { return a.at < b.at; });
    QString out;
    qsizetype from = 0;
    for (const Replacement &r : std::as_const(done)) {
        out += QStringView(sql).mid(from, r.at - from);
        out += r.text;
        from = r.at + r.length;
    }
    // The tail after the last replacement, or the whole text when nothing was replaced.
    out += QStringView(sql).mid(from);
    return out;
}
