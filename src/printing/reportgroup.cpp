// Group bands are created with the group and owned by the report.
#include "printing/reportgroup.h"

#include "printing/report.h"
#include "printing/reportband.h"

ReportGroup::ReportGroup(const QString &breakField, Report *report)
    : QObject(report),
      m_field(breakField),
      m_header(new ReportBand(ReportBand::Kind::GroupHeader, report)),
      m_footer(new ReportBand(ReportBand::Kind::GroupFooter, report))
{
}

ReportPipeline *ReportGroup::pipeline() const
{
    return m_pipeline ? m_pipeline : static_cast<Report *>(parent())->pipeline();
}
