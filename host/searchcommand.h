// "preembarque search" and "preembarque search-multi": open the module's search dialog or
// its multi-select dialog over a query, through the C interface, and print what a person
// picked.
#pragma once

#include <QStringList>

// `args` are the words after "search". Prints the picked value, or "cancelado". Returns 0
// when the window closed, 1 on failure (the module's message on stderr); throws UsageError
// for a bad command line.
int runSearch(const QStringList &args);

// `args` are the words after "search-multi". Prints the returned texts one a line, or
// "cancelado"; otherwise as runSearch.
int runSearchMulti(const QStringList &args);
