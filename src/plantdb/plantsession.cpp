// Plant session set-up and creation of an empty plant database.
#include "plantdb/plantsession.h"

#include "common/moduleerror.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace plantdb {

void prepareSession(sqlite3 *, const QString &, const QString &, const QString &)
{
    throw ModuleError(u"plant session set-up is not available yet"_s);
}

void createPlantDatabase(const QString &, const QString &, const QString &, const QString &,
                         const QList<qint64> &)
{
    throw ModuleError(u"plant database creation is not available yet"_s);
}

} // namespace plantdb
