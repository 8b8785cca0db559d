// "preembarque lookup": opens the module's lookup window (a code edit, the lookup button
// and the description label) over a query, through the C interface, and prints the code
// and description the window ended with.
#pragma once

#include <QStringList>

// `args` are the words after "lookup". Returns 0 when the window closed, 1 on failure (the
// module's message on stderr); throws UsageError for a bad command line.
int runLookup(const QStringList &args);
