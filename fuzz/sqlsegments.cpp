// Cutting statement texts into literals, quoted names, comments and code.
#include "sqlsegments.h"

using namespace Qt::StringLiterals;

QString SqlSegment::value() const
{
    // Code and comment segments return their text as written.
    if (kind != Literal && kind != QuotedName)
        return text;
    const QChar quote = text.at(0);
    // A closed segment loses both quotes, an unclosed one only the opening quote: `'it''s'` gives
    // `it's`, and `'ab` gives `ab`.
    QString inner = text.mid(1, text.size() - (closed ? 2 : 1));
    return inner.replace(QString(2, quote), QString(quote));
}

QList<SqlSegment> sqlSegments(QStringView sql)
{
    QList<SqlSegment> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Each call takes the text from `i` to `end` and moves `i` to `end`. Adjacent code characters
    // merge into one segment, so the code between two quoted parts compares as one string.
    auto add = [&](SqlSegment::Kind kind, qsizetype end, bool closed) {
        if (kind == SqlSegment::Code && !out.isEmpty() && out.last().kind == SqlSegment::Code)
            out.last().text += sql.mid(i, end - i);
        else
            out.append({kind, sql.mid(i, end - i).toString(), closed});
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'\'' || c == u'"') {
            qsizetype end = i + 1;
            bool closed = false;
            while (end < n) {
                if (sql[end] == c) {
                    // A doubled quote is content, not the end: in `'a''b'` the scan skips the pair
                    // at index 2 and closes at index 5.
                    if (end + 1 < n && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    closed = true;
                    break;
                }
                ++end;
            }
            add(c == u'\'' ? SqlSegment::Literal : SqlSegment::QuotedName, end, closed);
        } else if (c == u'-' && next == u'-') {
            // A line comment stops before the newline, which then becomes code; it is always
            // closed.
            const qsizetype end = sql.indexOf(u'\n', i);
            add(SqlSegment::Comment, end < 0 ? n : end, true);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            add(SqlSegment::Comment, end < 0 ? n : end + 2, end >= 0);
        } else {
            add(SqlSegment::Code, i + 1, true);
        }
    }
    return out;
}

bool sqlClosed(QStringView sql)
{
    const QList<SqlSegment> segments = sqlSegments(sql);
    // Only the last segment can be open, because an unclosed quote or block comment runs to the
    // end of the text; empty text counts as closed.
    return segments.isEmpty() || segments.last().closed;
}
