// Parser and evaluator of the in-memory filter.
#include "data/filterexpression.h"

#include "common/moduleerror.h"
#include "data/field.h"
#include "data/valuecompare.h"

using namespace Qt::StringLiterals;

namespace {

// Throws with the whole expression text, not just the part that failed, so the message shows what
// the user typed.
[[noreturn]] void malformed(const QString &text)
{
    throw ModuleError(u"Expressão de filtro inválida: %1"_s.arg(text));
}

// A blank counts as an operator start so that a name ends before " = 5" or " LIKE 'x'"; '!' opens
// "!=".
bool isOperatorStart(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')
           || c == QLatin1Char('!') || c.isSpace();
}

// Reads the field name at the start of `rest`: [bracketed], "quoted", the longest field
// name followed by a blank or an operator (names may hold blanks), or a bare word.
const Field *readField(QStringView &rest, const QList<Field *> &fields, const QString &text)
{
    // On return `rest` has been advanced past the name (and its closing bracket or quote); the
    // caller trims what follows.
    QString name;
    // A delimited name runs to the first matching close character, with no escape for it inside.
    // For example "[Valor Total]>10" gives the name "Valor Total" and leaves ">10". A missing
    // close character is malformed.
    if (rest.startsWith(QLatin1Char('[')) || rest.startsWith(QLatin1Char('"'))) {
        const QChar close = rest[0] == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
        const qsizetype end = rest.indexOf(close, 1);
        if (end < 0)
            malformed(text);
        name = rest.mid(1, end - 1).toString();
        rest = rest.mid(end + 1);
    } else {
        // Among fields whose name is a case-insensitive prefix of `rest` and is followed by an
        // operator start, the longest wins. With fields "Data" and "Data Entrega", the text "Data
        // Entrega = 1" matches both, since a blank follows each, and picks "Data Entrega". At
        // least one character must follow the name.
        const Field *best = nullptr;
        for (const Field *f : fields) {
            const qsizetype n = f->name().size();
            if (rest.size() > n && rest.left(n).compare(f->name(), Qt::CaseInsensitive) == 0
                && isOperatorStart(rest[n]) && (!best || n > best->name().size()))
                best = f;
        }
        if (best) {
            rest = rest.mid(best->name().size());
            return best;
        }
        // No field name fits, so the name is a bare word up to the first blank or operator
        // character. The lookup below then reports it as not found.
        qsizetype end = 0;
        while (end < rest.size() && !isOperatorStart(rest[end]))
            ++end;
        name = rest.left(end).toString();
        rest = rest.mid(end);
    }
    // The lookup ignores case, and the first field with that name wins.
    for (const Field *f : fields) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    throw ModuleError(u"Campo '%1' não encontrado"_s.arg(name));
}

} // namespace

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text,
                                                          const QList<Field *> &fields)
{
    QStringView rest = QStringView(text).trimmed();
    if (rest.isEmpty())
        return nullptr;
    auto e = std::unique_ptr<FilterExpression>(new FilterExpression);
    e->m_field = readField(rest, fields, text);
    rest = rest.trimmed();

    // Each two-character token comes before its one-character prefix, so "<=" is not read as "<"
    // followed by a value starting with "=".
    static const struct { const char16_t *token; Op op; } ops[] = {
        {u"<=", Op::Le}, {u">=", Op::Ge}, {u"<>", Op::Ne}, {u"!=", Op::Ne},
        {u"=", Op::Eq}, {u"<", Op::Lt}, {u">", Op::Gt},
    };
    bool found = false;
    for (const auto &o : ops) {
        if (rest.startsWith(QStringView(o.token))) {
            e->m_op = o.op;
            rest = rest.mid(QStringView(o.token).size());
            found = true;
            break;
        }
    }
    if (!found) {
        // LIKE must be followed by a blank or a quote, so a value that merely begins with those
        // letters is not taken as the operator.
        if (rest.size() > 4 && rest.left(4).compare(u"LIKE", Qt::CaseInsensitive) == 0
            && (rest[4].isSpace() || rest[4] == QLatin1Char('\''))) {
            e->m_op = Op::Like;
            rest = rest.mid(4);
        } else {
            malformed(text);
        }
    }
    rest = rest.trimmed();
    if (rest.isEmpty())
        malformed(text);

    QString literal;
    // In a quoted literal, a doubled quote stands for one quote: 'O''Brien' gives O'Brien. Only
    // blanks may follow the closing quote, and a missing closing quote is malformed.
    if (rest.startsWith(QLatin1Char('\''))) {
        qsizetype i = 1;
        for (;; ++i) {
            if (i >= rest.size())
                malformed(text);
            if (rest[i] == QLatin1Char('\'')) {
                if (i + 1 < rest.size() && rest[i + 1] == QLatin1Char('\'')) {
                    literal += QLatin1Char('\'');
                    ++i;
                    continue;
                }
                break;
            }
            literal += rest[i];
        }
        if (!rest.mid(i + 1).trimmed().isEmpty())
            malformed(text);
    } else {
        // An unquoted value is the rest of the text as it stands, inner blanks included.
        literal = rest.toString();
    }

    // The full pattern is kept for the general matcher. The shape is set only when the part
    // between the outer % signs holds no wildcard. For example, '%abc%' gives Contains "abc", and
    // 'ab%' gives Prefix "ab". A lone '%' gives Suffix with an empty literal, which matches every
    // non-null value. 'a_c' keeps Shape::Any.
    if (e->m_op == Op::Like) {
        e->m_pattern = literal;
        const bool lead = literal.startsWith(QLatin1Char('%'));
        const bool trail = literal.size() > (lead ? 1 : 0) && literal.endsWith(QLatin1Char('%'));
        const QString run = literal.mid(lead ? 1 : 0, literal.size() - (lead ? 1 : 0) - (trail ? 1 : 0));
        if (!run.contains(QLatin1Char('%')) && !run.contains(QLatin1Char('_'))) {
            e->m_literal = run;
            e->m_shape = lead && trail ? Shape::Contains
                         : lead        ? Shape::Suffix
                         : trail       ? Shape::Prefix
                                       : Shape::Exact;
        }
    } else
        e->m_value = e->m_field->convert(literal);
    return e;
}

bool FilterExpression::matches(const QList<QVariant> &row) const
{
    // A null value never matches, for any operator, including <>.
    const QVariant &v = row.at(m_field->index());
    if (v.isNull())
        return false;
    if (m_op == Op::Like) {
        QString converted;
        // A string value is read in place without a copy. Any other type is compared through the
        // text asString() would show, so LIKE on a number or a date tests its displayed form.
        const QString &s = v.metaType().id() == QMetaType::QString
                               ? *static_cast<const QString *>(v.constData())
                               : (converted = m_field->textOf(v));
        switch (m_shape) {
        // These shortcuts use QString's default case-sensitive comparison.
        case Shape::Exact: return s == m_literal;
        case Shape::Prefix: return s.startsWith(m_literal);
        case Shape::Suffix: return s.endsWith(m_literal);
        case Shape::Contains: return s.contains(m_literal);
        case Shape::Any: break;
        }
        return valuecompare::like(s, m_pattern);
    }
    // If the converted literal is null, no row matches.
    if (m_value.isNull())
        return false;
    const int c = valuecompare::compare(v, m_value);
    switch (m_op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    case Op::Like: break;
    }
    // Like has already returned above, so this line is only reached after the switch.
    return false;
}

int FilterExpression::fieldIndex() const
{
    return m_field->index();
}
