// Feeds a ClientDataSet from a Query: opens it (optionally with the client's own
// statement text), describes its columns and hands over rows in packets.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class Query;

struct FieldDef
{
    QString name;
    QMetaType type;
    bool required = false;
};

class DataSetProvider
{
public:
    explicit DataSetProvider(Query *query = nullptr) : m_query(query) {}

    Query *query() const { return m_query; }
    void setQuery(Query *query) { m_query = query; }

    // Runs the query; a non-empty `commandText` first replaces its statement text.
    // Returns the column descriptions.
    QList<FieldDef> open(const QString &commandText = {});
    // Appends up to `count` rows (all when count < 0) to `rows`; returns true when the
    // result is exhausted, after which the query is closed.
    bool fetch(qsizetype count, QList<QList<QVariant>> &rows);
    void close();

private:
    Query *m_query;
};
