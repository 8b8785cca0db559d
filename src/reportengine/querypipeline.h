// Pipelines over the data layer: a forward-only Query or an in-memory ClientDataSet.
// Neither is owned; a handler that closes and reopens the query is seen at once.
#pragma once

#include "reportengine/reportpipeline.h"

class ClientDataSet;
class Query;

class QueryPipeline : public ReportPipeline
{
public:
    explicit QueryPipeline(Query *query) : m_query(query) {}
    Query *query() const { return m_query; }

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    QStringList fieldNames() const override;

private:
    Query *m_query;
};

class DataSetPipeline : public ReportPipeline
{
public:
    explicit DataSetPipeline(ClientDataSet *dataSet) : m_dataSet(dataSet) {}
    ClientDataSet *dataSet() const { return m_dataSet; }

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    QStringList fieldNames() const override;
    void seek(int index) override;

private:
    ClientDataSet *m_dataSet;
};
