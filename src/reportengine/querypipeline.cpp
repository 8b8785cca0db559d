// Data-layer adapters. A closed query or dataset reads as an empty one.
#include "reportengine/querypipeline.h"

#include "data/clientdataset.h"
#include "data/field.h"
#include "data/query.h"

// Adapts the data layer's Query and ClientDataSet to the ReportPipeline interface, so a report
// reads rows the same way from either. Each call checks whether the source is active or open at
// that moment, so a closed source reads as empty: first and next do nothing, eof is true and value
// gives a null QVariant.
void QueryPipeline::first()
{
    if (m_query->isActive())
        m_query->first();
}

void QueryPipeline::next()
{
    if (m_query->isActive())
        m_query->next();
}

bool QueryPipeline::eof() const
{
    return !m_query->isActive() || m_query->eof();
}

QVariant QueryPipeline::value(const QString &field) const
{
    // Checking eof first gives a null QVariant past the last row or on a closed query, with no
    // call into the query.
    return eof() ? QVariant() : m_query->value(field);
}

QStringList QueryPipeline::fieldNames() const
{
    QStringList names;
    if (m_query->isActive())
        for (int i = 0; i < m_query->fieldCount(); ++i)
            names << m_query->fieldName(i);
    return names;
}

void DataSetPipeline::first()
{
    if (m_dataSet->isOpen())
        m_dataSet->first();
}

void DataSetPipeline::next()
{
    if (m_dataSet->isOpen())
        m_dataSet->next();
}

bool DataSetPipeline::eof() const
{
    return !m_dataSet->isOpen() || m_dataSet->eof();
}

QVariant DataSetPipeline::value(const QString &field) const
{
    return eof() ? QVariant() : m_dataSet->fieldByName(field)->value();
}

QStringList DataSetPipeline::fieldNames() const
{
    QStringList names;
    for (const Field *f : m_dataSet->fields())
        names << f->name();
    return names;
}

void DataSetPipeline::seek(int index)
{
    // On a closed dataset the base seek never runs.
    if (!m_dataSet->isOpen())
        return;
    ReportPipeline::seek(index);
}
