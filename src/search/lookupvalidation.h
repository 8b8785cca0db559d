// The two ways a lookup finds the description of a code: a query on the database for a
// typed code, or the kept result of the lookup dialog right after a pick. No widgets.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class ClientDataSet;
class Connection;

namespace LookupValidation {

// "SELECT * FROM (", `sql` and ")" on lines of their own.
QString wrapped(const QString &sql);

// Looks `typedText` up in column `result` (1-based) of `sql` on `connection`. A first run
// that fetches no rows gives the column's name and type; the text is converted to that type
// (the module's decimal separator and short date format) and bound as the parameter
// "campo", never written into the statement. Returns the text of column `resultDesc` of the
// first matching row (empty for null), or nullopt when no row matches or the text is no
// value of the column's type. Throws ModuleError for a database error or a column
// position outside the result.
std::optional<QString> findDescription(Connection &connection, const QString &sql, int result,
                                       int resultDesc, const QString &typedText);

// Opens `dataSet` again (running its statement again), orders it by column `result` and
// returns the text of column `resultDesc` of the row whose code is `code`, or of the next
// one in that order; nullopt when there is none. The dataset is emptied and closed in
// every case. Throws ModuleError as findDescription does.
std::optional<QString> describeFromResult(ClientDataSet &dataSet, int result, int resultDesc,
                                          const QVariant &code);

} // namespace LookupValidation
