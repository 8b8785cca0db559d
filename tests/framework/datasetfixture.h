// A small ClientDataSet over a throw-away plant database, for control tests.
#pragma once

#include "data/clientdataset.h"
#include "data/datafixture.h"
#include "data/datasetprovider.h"

struct DataSetFixture
{
    // Opens `select` into `dataSet`.
    explicit DataSetFixture(const QString &select)
    {
        query.setSql(select);
        dataSet.setProvider(&provider);
        dataSet.open();
    }

    DataFixture plant;
    std::unique_ptr<Connection> connection = plant.connection();
    Query query{connection.get()};
    DataSetProvider provider{&query};
    ClientDataSet dataSet;
};
