// Per-engine statement texts: each src folder ships its statements as Qt resources
// under :/sql/<folder>/<dialect>/<statement>.sql, and the connection picks the dialect.
#pragma once

#include <QString>
#include <QStringView>

class Connection;

class Dialect
{
public:
    // "oracle" or "sqlite", from the connection's engine.
    static QString name(const Connection &connection);
    // The text of `statement`, given as "<folder>/<name>" (e.g. "reports/q_registros"),
    // in the connection's dialect. Throws ModuleError when no such statement exists.
    static QString statement(const Connection &connection, QStringView statement);
    static QString statement(const QString &dialect, QStringView statement);
};
