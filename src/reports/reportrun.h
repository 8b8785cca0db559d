// One run of report R213 without widgets: the company and destination lists, the key-set
// statements and report rows for a company, date, destination and order, the records of
// each product while the pages are laid out, and the report on a device. The report form's
// buttons and the windowless exports drive the same run.
#pragma once

#include "reportengine/printrequest.h"

#include <QString>
#include <memory>

class ClientDataSet;
class Connection;
class DataSetProvider;
class DataSource;
class MemoryPipeline;
class ReportQueries;
class QueryPipeline;
class ReportBandHandlers;
class PreShipmentReport;
class Report;
class ReportRunner;
struct ShippingSelection;

class ReportRun
{
public:
    // Every query runs on `connection`; null means the global data module's main one.
    explicit ReportRun(Connection *connection = nullptr);
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    // The report's title: the form's caption and the PDF outline's root.
    static QString title();

    ClientDataSet *cds_Empresa() const { return m_cdsEmpresa.get(); }
    ClientDataSet *cds_Destino() const { return m_cdsDestino.get(); }
    ReportQueries *queries() const { return m_queries.get(); }
    Report *ppRelatorio() const;
    // The run of ppRelatorio that lays it out and sends it to its device.
    ReportRunner *runner() const;
    // The band handlers with newTipo and oldTipo.
    ReportBandHandlers *handlers() const;

    // Fetches each list whole on its first use; later calls keep what is held.
    void openLists();

    // The statements of one run: key sets, then the report rows, for `selection`. The
    // run reads one snapshot of the plant until its pages are laid out or endQuietly().
    void runStatements(const ShippingSelection &selection);
    // Ends the run's read snapshot without throwing (for scope guards).
    void endQuietly() noexcept;

    // Loads the lists, refuses (ModuleError, before any statement runs) a company or
    // destination that they do not hold, runs the statements and writes the report to
    // `fileName` through `deviceType`: "PDF" (with a bookmark per product), "Archive",
    // or the run's data as "JSON" or "XLSX" (any letter case); another device is refused.
    void writeReport(const ShippingSelection &selection, const QString &deviceType, const QString &fileName);

    // The print button's run on the printer device without its dialog, on `request`'s
    // queue (empty: the default one), pages and copies. Refuses what the lists do not
    // hold as writeReport does; a refused or lost job is a ModuleError with the print
    // system's words. Returns where the report went.
    PrintOutcome printReport(const ShippingSelection &selection, const PrintRequest &request);

    // What the last writeReport or printReport produced: whether its selection matched
    // no report row (the report is then one blank page), the pages laid out (0 for the
    // data files), and the texts a workbook's cells could not hold whole.
    struct RunSummary
    {
        bool empty = false;
        int pages = 0;
        int cutTexts = 0;
    };
    RunSummary lastRun() const { return m_lastRun; }

private:
    // A checked selection's statements, with a fresh summary of what they found.
    void startRun(const ShippingSelection &selection);
    int pagesLaidOut() const;
    void checkSelection(const ShippingSelection &selection);
    // Reopens Q_Registros for `product` and holds its rows for BDE_Registros; a reprinted
    // group header of the same product in the same run rewinds them instead.
    void reopenRecords(double product);

    std::unique_ptr<ReportQueries> m_queries;
    std::unique_ptr<DataSetProvider> m_dspEmpresa;
    std::unique_ptr<ClientDataSet> m_cdsEmpresa;
    std::unique_ptr<DataSource> m_dsEmpresa;
    std::unique_ptr<DataSetProvider> m_dspDestino;
    std::unique_ptr<ClientDataSet> m_cdsDestino;
    std::unique_ptr<DataSource> m_dsDestino;
    std::unique_ptr<QueryPipeline> m_bdeRelatorio;
    std::unique_ptr<MemoryPipeline> m_bdeRegistros;
    double m_recordsProduct = 0;
    bool m_recordsHeld = false;
    RunSummary m_lastRun;
    // Last, so it goes first: the report reads the pipelines up to its end.
    std::unique_ptr<PreShipmentReport> m_report;
};
