// "preembarque show": loads the report module through its C interface, connects with
// the user's credentials and opens the report window.
#pragma once

#include <QStringList>

// `args` are the words after "show". Returns the exit code: 0 done, 1 failure (the
// module's message on stderr); throws UsageError for a bad command line.
int runShow(const QStringList &args);
