// Finds the named parameters (":name") of a statement text, skipping string literals,
// quoted names, comments, "::" and ":=", and rewrites them in one letter case.
#pragma once

#include <QString>
#include <QStringList>

class SqlText
{
public:
    struct Parsed {
        QString text;        // the statement with every parameter name in lower case
        QStringList names;   // distinct lower-case names, in order of first use
    };
    static Parsed parse(QStringView sql);
};
