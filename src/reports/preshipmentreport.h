// ppRelatorio assembled: the layout over the report-row and record pipelines, the band
// handlers, and the footer's view of the last row. The form and the tests build it the
// same way; only the pipelines differ (queries or rows in memory).
#pragma once

#include "reports/preshipmentlayout.h"
#include "reports/reportbandhandlers.h"

#include <QObject>
#include <memory>

class LastRowPipeline;
class Report;
class ReportPipeline;
class ReportRunner;

class PreShipmentReport : public QObject
{
    Q_OBJECT
public:
    // `relatorio` (BDE_Relatorio's rows) and `registros` (BDE_Registros') are not owned;
    // `reopen` reopens the records of a product before its group header prints.
    PreShipmentReport(ReportPipeline *relatorio, ReportPipeline *registros,
                      ReportBandHandlers::ReopenRecords reopen, QObject *parent = nullptr);
    ~PreShipmentReport() override;

    Report *ppRelatorio() const { return m_report; }
    // The run of ppRelatorio that the form's buttons and the windowless exports share.
    ReportRunner *runner() const { return m_runner.get(); }
    const PreShipmentLayout &layout() const { return m_layout; }
    ReportBandHandlers *handlers() const { return m_handlers; }

private:
    std::unique_ptr<LastRowPipeline> m_rows;
    Report *m_report;
    std::unique_ptr<ReportRunner> m_runner;
    PreShipmentLayout m_layout;
    ReportBandHandlers *m_handlers;
};
