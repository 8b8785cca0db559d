// In-memory rows behind the pipeline interface.
#include "printing/memorypipeline.h"

#include <algorithm>

MemoryPipeline::MemoryPipeline(const QStringList &fields, const QList<QVariantList> &rows)
{
    setRows(fields, rows);
}

void MemoryPipeline::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    m_fields = fields;
    setRows(rows);
}

void MemoryPipeline::setRows(const QList<QVariantList> &rows)
{
    m_rows = rows;
    m_pos = 0;
    // Every new row set rewinds to the first row and counts as one more opening.
    ++m_openCount;
}

void MemoryPipeline::next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
}

QVariant MemoryPipeline::value(const QString &field) const
{
    if (eof())
        return {};
    // An exact name match wins; otherwise the first field equal ignoring case is used, and an
    // unknown field gives an invalid QVariant.
    qsizetype col = m_fields.indexOf(field);
    for (qsizetype i = 0; col < 0 && i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            col = i;
    if (col < 0)
        return {};
    const QVariantList &row = m_rows.at(m_pos);
    // A row shorter than the field list gives an invalid QVariant for its missing columns.
    return col < row.size() ? row.at(col) : QVariant();
}

void MemoryPipeline::seek(int index)
{
    // Positions clamp to 0..size, e.g. seek(9) on 3 rows lands on 3, past the last row.
    m_pos = std::clamp(index, 0, int(m_rows.size()));
}
