// How a Query runs on one engine: the embedded engine through the sqlite3 API, Oracle
// through Qt's QOCI driver. Internal to the data layer.
#pragma once

#include "data/query.h"
#include "data/typemap.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

struct BoundParam
{
    QVariant value;
    ParamType type;
};
using BoundParams = QHash<QString, BoundParam>;  // keyed by lower-case name

struct QueryColumn
{
    QString name;
    ColumnType type;
    QMetaType metaType;  // for Untyped columns, from the first non-null value
    bool required = false;
};

class QueryBackend
{
public:
    virtual ~QueryBackend() = default;
    // Runs every statement of `sql` as one unit; returns the rows changed.
    virtual qint64 exec(const QString &sql, const BoundParams &params) = 0;
    // Starts a single query and describes its columns.
    virtual QList<QueryColumn> open(const QString &sql, const BoundParams &params) = 0;
    // Reads the next row into `row`; false at the end.
    virtual bool step(QList<QueryColumn> &columns, QList<QVariant> &row) = 0;
    virtual void close() = 0;
};

class Connection;
QueryBackend *createSqliteBackend(Connection &connection);
QueryBackend *createOracleBackend(Connection &connection);
