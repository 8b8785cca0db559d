// Group bands are created with the group and owned by the report.
#include "reportengine/reportgroup.h"

#include "reportengine/reportband.h"
#include "reportengine/reportbase.h"

ReportGroup::ReportGroup(const QString &breakField, ReportBase *report)
    : QObject(report),
      m_field(breakField),
      m_header(new ReportBand(ReportBand::Kind::GroupHeader, report)),
      m_footer(new ReportBand(ReportBand::Kind::GroupFooter, report))
{
}

ReportPipeline *ReportGroup::pipeline() const
{
    return m_pipeline ? m_pipeline : static_cast<ReportBase *>(parent())->pipeline();
}
