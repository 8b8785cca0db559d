// A statement text cut the way the engines read it: string literals ('' inside is one
// apostrophe), double-quoted names ("" inside is one quote), comments (-- to the line's
// end, /* to */) and the code between them. What the harnesses of statements built from
// outside text check their results against.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

struct SqlSegment
{
    enum Kind { Code, Literal, QuotedName, Comment };
    Kind kind = Code;
    QString text;         // as written, quotes and comment marks included
    bool closed = true;   // false for a literal, name or block comment the text ends inside

    // A literal's or a name's content with its quotes taken off and the doubled ones undone.
    QString value() const;
};

QList<SqlSegment> sqlSegments(QStringView sql);

// True when nothing in `sql` is left open at its end.
bool sqlClosed(QStringView sql);
