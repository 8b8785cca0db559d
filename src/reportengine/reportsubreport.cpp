// The sub-report owns its child report; the child's detail band is fixed in height.
#include "reportengine/reportsubreport.h"

#include "reportengine/report.h"

ReportSubReport::ReportSubReport() : m_child(std::make_unique<Report>()) {}

ReportSubReport::~ReportSubReport() = default;
