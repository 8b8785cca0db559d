// Runs a caller's query once without fetching rows, to learn its columns before a window
// that would hide a rejected statement opens over it.
#pragma once

#include <QStringList>

class Connection;

// The column names of `sql`, run as "SELECT T.* FROM (sql) T WHERE 1 = 0" on `connection`.
// Throws ModuleError with the database's message when the statement is rejected.
QStringList probeColumns(Connection &connection, const QString &sql);
