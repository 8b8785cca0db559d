// DataSetProvider: the bridge from a forward-only Query to an in-memory dataset.
#include "data/datasetprovider.h"

#include "common/moduleerror.h"
#include "data/query.h"

using namespace Qt::StringLiterals;

QList<FieldDef> DataSetProvider::open(const QString &commandText)
{
    // Without a query there is nothing to open, so this is an error and not an empty result.
    if (!m_query)
        throw ModuleError(u"O provedor não tem consulta"_s);
    // An empty text keeps the statement the query already holds.
    if (!commandText.isEmpty())
        m_query->setSql(commandText);
    m_query->open();
    // One definition per result column, in column order.
    QList<FieldDef> defs;
    for (int i = 0; i < m_query->fieldCount(); ++i)
        defs.append({m_query->fieldName(i), m_query->fieldType(i), m_query->fieldRequired(i)});
    return defs;
}

bool DataSetProvider::fetch(qsizetype count, QList<QList<QVariant>> &rows)
{
    // Once a fetch has returned true the query is closed, so asking for more rows after that lands
    // here.
    if (!m_query || !m_query->isActive())
        throw ModuleError(u"A consulta foi fechada antes que todas as suas linhas fossem lidas"_s);
    // With count 3 and 2 rows left, 2 rows are taken, eof is reached, the query closes and true is
    // returned; a count of 0 takes nothing.
    for (qsizetype taken = 0; (count < 0 || taken < count) && !m_query->eof(); ++taken) {
        QList<QVariant> row;
        m_query->takeRow(row);
        rows.append(std::move(row));
    }
    if (!m_query->eof())
        return false;
    m_query->close();
    return true;
}

void DataSetProvider::close()
{
    if (m_query)
        m_query->close();
}
