// The shipping day the report benchmarks run: the heaviest day of a demo database, as its
// summary names it.
#pragma once

#include "common/moduleerror.h"
#include "plantdb/demosummary.h"

#include <QRegularExpression>
#include <QString>

// A shipping day to report.
struct Day
{
    int company = 1;
    QString date;  // dd/mm/yyyy
    int destination = 1;
};

inline Day heaviestDay(const QString &path)
{
    const QString summary = plantdb::DemoSummary::describe(path, QStringLiteral("demo"));
    static const QRegularExpression re(
        QStringLiteral("Dia de maior expedição: empresa (\\d+), ([0-9/]+), destino .*\\((\\d+)\\):"));
    const QRegularExpressionMatch m = re.match(summary);
    if (!m.hasMatch())
        throw ModuleError(QStringLiteral("The database has no shipping day to report."));
    return {m.captured(1).toInt(), m.captured(2), m.captured(3).toInt()};
}
