// In-memory rows behind the pipeline interface.
#include "reportengine/memorypipeline.h"

#include <algorithm>

MemoryPipeline::MemoryPipeline(const QStringList &fields, const QList<QVariantList> &rows)
{
    setRows(fields, rows);
}

// Each name is stored both as given and in lower case, so "Nome" is also found as "nome". With
// duplicate names, the later column wins.
void MemoryPipeline::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    m_fields = fields;
    m_columns.clear();
    for (int i = 0; i < fields.size(); ++i) {
        m_columns.insert(fields.at(i), i);
        m_columns.insert(fields.at(i).toLower(), i);
    }
    setRows(rows);
}

void MemoryPipeline::setRows(const QList<QVariantList> &rows)
{
    m_rows = rows;
    m_pos = 0;
    // Every replacement counts as one more opening, including the one made by the constructor.
    ++m_openCount;
}

void MemoryPipeline::next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
}

// Gives an invalid value past the last row, for an unknown field, or for a row shorter than the
// field list.
QVariant MemoryPipeline::value(const QString &field) const
{
    if (eof())
        return {};
    auto it = m_columns.constFind(field);
    if (it == m_columns.constEnd())
        it = m_columns.constFind(field.toLower());
    if (it == m_columns.constEnd())
        return {};
    const int col = *it;
    const QVariantList &row = m_rows.at(m_pos);
    return col < row.size() ? row.at(col) : QVariant();
}

void MemoryPipeline::seek(int index)
{
    // rowCount itself is allowed, and it means end of data.
    m_pos = std::clamp(index, 0, int(m_rows.size()));
}
