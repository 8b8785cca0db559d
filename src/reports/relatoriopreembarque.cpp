// Assembling ppRelatorio.
#include "reports/relatoriopreembarque.h"

#include "printing/report.h"
#include "printing/reportrunner.h"
#include "reports/lastrowpipeline.h"

// The report reads `relatorio` only through a LastRowPipeline wrapper. The layout and the handlers
// use that wrapper, and the footer uses its sticky view. The report is a QObject child of this
// object, and the runner wraps it.
RelatorioPreEmbarque::RelatorioPreEmbarque(ReportPipeline *relatorio, ReportPipeline *registros,
                                           RelatorioHandlers::ReopenRecords reopen, QObject *parent)
    : QObject(parent), m_rows(std::make_unique<LastRowPipeline>(relatorio)), m_report(new Report(this)),
      m_runner(std::make_unique<ReportRunner>(*m_report))
{
    // This relies on m_rows already existing. It is created in the initialiser list before the
    // layout is built.
    m_layout = RelatorioLayout::build(*m_report, m_rows.get(), registros, m_rows->stickyView());
    m_handlers = new RelatorioHandlers(m_layout, m_rows.get(), std::move(reopen), this);
}

// The run and the report go first: the report holds pointers to the pipelines.
RelatorioPreEmbarque::~RelatorioPreEmbarque()
{
    // m_rows is a member, so it is destroyed only after this body has run. By then the handlers,
    // the runner and the report that point at it are already gone.
    delete m_handlers;
    m_runner.reset();
    delete m_report;
}
