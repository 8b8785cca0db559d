// DataSource: forwards a dataset's changes to the controls bound to it.
#include "data/datasource.h"

#include "common/moduleerror.h"

using namespace Qt::StringLiterals;

DataSource::DataSource(QObject *parent) : QObject(parent) {}

void DataSource::setDataSet(ClientDataSet *dataSet)
{
    // Setting the same dataset again does nothing: no links change and no signals are sent.
    if (m_dataSet == dataSet)
        return;
    // Only this source's own connections are cut.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        // Appended packets and single-row changes are both reported as dataChanged, so bound
        // controls redraw for any data change.
        m_links << connect(dataSet, &ClientDataSet::recordChanged, this, &DataSource::recordChanged)
                << connect(dataSet, &ClientDataSet::dataSetChanged, this, &DataSource::dataChanged)
                << connect(dataSet, &ClientDataSet::rowsFetched, this, &DataSource::dataChanged)
                << connect(dataSet, &ClientDataSet::rowChanged, this, &DataSource::dataChanged)
                << connect(dataSet, &ClientDataSet::stateChanged, this, &DataSource::stateChanged);
    }
    // All three signals fire after a switch, including a switch to null, so bound controls refresh
    // at once.
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

DataSetState DataSource::state() const
{
    // No dataset reads as Inactive.
    return m_dataSet ? m_dataSet->state() : DataSetState::Inactive;
}

QString DataSource::fieldText(const QString &fieldName) const
{
    if (!m_dataSet || !m_dataSet->isOpen())
        return {};
    // An empty dataset that is only browsing has no current record, so the text is empty. In an
    // edit or insert state the field is read even when the dataset is empty.
    if (m_dataSet->state() == DataSetState::Browse && m_dataSet->isEmpty())
        return {};
    return m_dataSet->fieldByName(fieldName)->asString();
}

void DataSource::setFieldText(const QString &fieldName, const QString &text)
{
    if (!m_dataSet)
        throw ModuleError(u"A fonte de dados não tem conjunto de dados"_s);
    // The field is looked up before edit(), so the dataset changes state only after the lookup
    // returns.
    Field *field = m_dataSet->fieldByName(fieldName);
    // In other states the record is left in the state it already has before the text is parsed.
    if (m_dataSet->state() == DataSetState::Browse)
        m_dataSet->edit();
    field->setAsString(text);
}
