// Command-line checks shared by the host commands that open a search or lookup window
// through the module: whole numbers, the connection options and the display check.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The value of `option` as an int; throws UsageError when it is not a whole number.
int wholeNumberOption(const QString &text, const QString &option);

// Throws UsageError unless --server, --user and --sql are given and the first two hold no
// line break (each becomes one line of the connection block).
void requireConnectionAndQuery(const QString &server, const QString &user, const QString &sql);

// Throws ModuleError when no window can be shown: a modal window on the offscreen
// platform the module falls back to would wait for a person forever.
void requireDisplay();
