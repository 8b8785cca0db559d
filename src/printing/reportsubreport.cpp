// The sub-report owns its child report; the child's detail band is fixed in height.
#include "printing/reportsubreport.h"

#include "printing/report.h"

ReportSubReport::ReportSubReport() : m_child(std::make_unique<Report>()) {}

ReportSubReport::~ReportSubReport() = default;
