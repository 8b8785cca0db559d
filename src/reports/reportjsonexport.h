// The report run as JSON for other systems: the selection, the page heading, and per
// product its totals, its orders and its traceability records, each object made through
// the report's mapping lists. The schema is described in the README.
#pragma once

#include <QByteArray>
#include <QString>

class ReportData;

class ReportJsonExport
{
public:
    static constexpr int SchemaVersion = 1;

    // The whole document, UTF-8. Throws ModuleError for a mapping whose column the data
    // lacks or a value that does not fit its kind.
    static QByteArray build(const ReportData &data);
    // Builds the document, then writes it to `path`; nothing is written when building fails.
    static void write(const ReportData &data, const QString &path);
};
