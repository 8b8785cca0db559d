// Assembling ppRelatorio.
#include "reports/preshipmentreport.h"

#include "reportengine/report.h"
#include "reportengine/reportrunner.h"
#include "reports/lastrowpipeline.h"

PreShipmentReport::PreShipmentReport(ReportPipeline *relatorio, ReportPipeline *registros,
                                     ReportBandHandlers::ReopenRecords reopen, QObject *parent)
    : QObject(parent), m_rows(std::make_unique<LastRowPipeline>(relatorio)), m_report(new Report(this)),
      m_runner(std::make_unique<ReportRunner>(*m_report))
{
    m_layout = PreShipmentLayout::build(*m_report, m_rows.get(), registros, m_rows->stickyView());
    m_handlers = new ReportBandHandlers(m_layout, m_rows.get(), std::move(reopen), this);
}

// The run and the report go first: the report holds pointers to the pipelines.
PreShipmentReport::~PreShipmentReport()
{
    delete m_handlers;
    m_runner.reset();
    delete m_report;
}
