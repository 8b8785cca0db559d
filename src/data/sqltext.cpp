// Parameter scanner shared by both engines.
#include "data/sqltext.h"

namespace {

// Any code unit at or above 0x80, surrogate halves included, continues a name, so non-ASCII names
// are taken whole.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
           || c == QLatin1Char('#') || c.unicode() >= 0x80;
}

} // namespace

SqlText::Parsed SqlText::parse(QStringView sql)
{
    Parsed out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        out.text += sql.mid(i, end - i);
        i = end;
    };
    // Text is copied through unchanged except for parameter names. Quoted runs and comments are
    // copied whole, and an unterminated one runs to the end.
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stays in the literal: scanning on finds it again.
            qsizetype j = sql.indexOf(c, i + 1);
            copyUntil(j < 0 ? n : j + 1);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(j < 0 ? n : j + 1);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(u"*/", i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == QLatin1Char(':')) {
            // '::' and ':=' are copied as a pair, so neither colon starts a parameter.
            if (i + 1 < n && (sql[i + 1] == QLatin1Char(':') || sql[i + 1] == QLatin1Char('='))) {
                copyUntil(i + 2);
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A colon with no name after it is copied as it is.
            if (j == i + 1) {
                copyUntil(i + 1);
                continue;
            }
            // ":Cod" and ":COD" both become ":cod", which is listed once in names.
            const QString name = sql.mid(i + 1, j - i - 1).toString().toLower();
            if (!out.names.contains(name))
                out.names.append(name);
            out.text += QLatin1Char(':') + name;
            i = j;
        } else {
            // '-' and '/' end a plain run even when no comment follows; the next pass copies them
            // through this branch.
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql[j];
                if (d == QLatin1Char('\'') || d == QLatin1Char('"') || d == QLatin1Char(':')
                    || d == QLatin1Char('-') || d == QLatin1Char('/'))
                    break;
                ++j;
            }
            copyUntil(j);
        }
    }
    return out;
}
