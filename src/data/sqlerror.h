// The one way from a driver's error to the module's exception.
#pragma once

#include "common/moduleerror.h"
#include "data/databasemessage.h"

#include <QSqlError>

// The exception that carries `e`'s message: the database's own text when the driver has
// one (an ORA-nnnnn line, SQLite's message), else the driver's; known Oracle codes in
// Portuguese (see readableDatabaseMessage).
inline ModuleError sqlError(const QSqlError &e)
{
    return ModuleError(readableDatabaseMessage(e.databaseText().isEmpty() ? e.text() : e.databaseText()));
}
