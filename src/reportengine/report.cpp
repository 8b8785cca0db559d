// The report object creates and owns its bands and groups.
#include "reportengine/report.h"

#include "reportengine/reportband.h"
#include "reportengine/reportgroup.h"

// Creates the three fixed bands as QObject children of the report, so they are deleted with it;
// addGroup likewise parents each group to the report, outermost first.
Report::Report(QObject *parent)
    : ReportBase(parent),
      m_pageHeader(new ReportBand(ReportBand::Kind::PageHeader, this)),
      m_detail(new ReportBand(ReportBand::Kind::Detail, this)),
      m_pageFooter(new ReportBand(ReportBand::Kind::PageFooter, this))
{
}

Report::~Report() = default;

ReportGroup *Report::addGroup(const QString &breakField)
{
    auto *group = new ReportGroup(breakField, this);
    m_groups.append(group);
    return group;
}
