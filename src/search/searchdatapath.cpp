// The data path of a search window.
#include "search/searchdatapath.h"

#include "data/clientdataset.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/query.h"

SearchDataPath::SearchDataPath(QObject *owner, Connection *connection, const QString &dataSetName,
                               const QString &sourceName)
    : query(new Query(connection)),
      provider(new DataSetProvider(query)),
      dataSet(new ClientDataSet(owner)),
      source(new DataSource(owner))
{
    dataSet->setObjectName(dataSetName);
    dataSet->setProvider(provider);
    source->setObjectName(sourceName);
    source->setDataSet(dataSet);
}

SearchDataPath::~SearchDataPath()
{
    // The dataset reaches the provider and the query while it closes: it goes first.
    try {
        dataSet->close();
    } catch (...) {
    }
    delete dataSet;
    delete provider;
    delete query;
}
