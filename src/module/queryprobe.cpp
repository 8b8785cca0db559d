// Column probe of a caller's query.
#include "module/queryprobe.h"

#include "data/query.h"

using namespace Qt::StringLiterals;

QStringList probeColumns(Connection &connection, const QString &sql)
{
    Query query(&connection);
    // The caller's text stays one entry of its own, as the search windows wrap it.
    query.sql() = QStringList{u"SELECT T.* FROM ("_s, sql, u") T WHERE 1 = 0"_s};
    query.open();
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names << query.fieldName(i);
    query.close();
    return names;
}
