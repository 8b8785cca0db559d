// The data path of a search window: a query, the provider over it, the in-memory dataset
// it feeds and the data source a grid binds to, released in the order they depend on.
#pragma once

#include <QString>

class ClientDataSet;
class Connection;
class DataSetProvider;
class DataSource;
class QObject;
class Query;

class SearchDataPath
{
public:
    // The dataset and the source are children of `owner` named as given; `connection`
    // may be null until the caller sets one on the query.
    SearchDataPath(QObject *owner, Connection *connection, const QString &dataSetName,
                   const QString &sourceName);
    // Closes the dataset (a failure to close is dropped: the window is going), then
    // releases it, the provider and the query.
    ~SearchDataPath();
    SearchDataPath(const SearchDataPath &) = delete;
    SearchDataPath &operator=(const SearchDataPath &) = delete;

    Query *const query;
    DataSetProvider *const provider;
    ClientDataSet *const dataSet;
    DataSource *const source;
};
