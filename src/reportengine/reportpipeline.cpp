// Default cursor positioning shared by every pipeline.
#include "reportengine/reportpipeline.h"

ReportPipeline::~ReportPipeline() = default;

void ReportPipeline::seek(int index)
{
    first();
    for (int i = 0; i < index && !eof(); ++i)
        next();
}
