// Data texts read their field from the pipeline at the moment they are asked.
#include "reportengine/reportdbtext.h"

#include "reportengine/displayformat.h"
#include "reportengine/reportband.h"
#include "reportengine/reportbase.h"
#include "reportengine/reportpipeline.h"

ReportPipeline *ReportDBText::pipeline() const
{
    if (m_pipeline)
        return m_pipeline;
    return band() ? band()->report()->pipeline() : nullptr;
}

QVariant ReportDBText::value() const
{
    ReportPipeline *p = pipeline();
    return p && !p->eof() ? p->value(m_field) : QVariant();
}

QString ReportDBText::text() const
{
    return DisplayFormat::format(value(), m_format);
}
