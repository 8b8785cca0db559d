// A pipeline over rows held in memory: tests, benchmarks and generated data.
#pragma once

#include "reportengine/reportpipeline.h"

#include <QHash>
#include <QList>

class MemoryPipeline : public ReportPipeline
{
public:
    MemoryPipeline() = default;
    MemoryPipeline(const QStringList &fields, const QList<QVariantList> &rows);

    // Replaces the rows and moves to the first one, as reopening a query does.
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    void setRows(const QList<QVariantList> &rows);
    int rowCount() const { return int(m_rows.size()); }
    int position() const { return m_pos; }
    int openCount() const { return m_openCount; }

    void first() override { m_pos = 0; }
    void next() override;
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(const QString &field) const override;
    QStringList fieldNames() const override { return m_fields; }
    void seek(int index) override;

private:
    QStringList m_fields;
    QHash<QString, int> m_columns;  // exact and lower-case names
    QList<QVariantList> m_rows;
    int m_pos = 0;
    int m_openCount = 0;
};
