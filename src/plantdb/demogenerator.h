// Writes a new plant database filled with plausible data of a Brazilian beef plant.
#pragma once

#include "plantdb/passwordhash.h"

#include <QString>
#include <QtGlobal>

namespace plantdb {

struct DemoOptions
{
    // Far beyond any demo (10 million boxes); keeps the row counts in range.
    static constexpr int MaxScale = 10000;

    QString path;
    QString user = QStringLiteral("demo");
    QString password;
    QString rolePassword;
    int scale = 1;       // 1 to MaxScale; 1 gives about 1,000 allocated boxes, volume grows linearly
    quint64 seed = 1;    // the same seed gives the same rows in every plant table
    HashCost hashCost = HashCost::Standard;  // TestMinimum for test databases only
};

class DemoGenerator
{
public:
    explicit DemoGenerator(DemoOptions options);

    // Creates the file (never over an existing one, readable by its owner only) and fills
    // it in one transaction. Throws ModuleError for a scale outside 1 to MaxScale or any
    // failure; a file this call created is removed again on failure.
    void run();

    // Plant rows written by run().
    qint64 rowCount() const { return m_rows; }

    // Companies whose orders the demo user may see.
    static QList<qint64> visibleCompanies();

private:
    DemoOptions m_options;
    qint64 m_rows = 0;
};

} // namespace plantdb
