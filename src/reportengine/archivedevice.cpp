// Archive output through the archive's own writer.
#include "reportengine/archivedevice.h"

#include "reportengine/heappad.h"
#include "reportengine/report.h"
#include "reportengine/reportarchive.h"

void ArchiveDevice::deliver(const PageModelPtr &pages, Context &context)
{
    const HeapPad pad;
    // The archive path comes from the report's output settings through resolvePath; any
    // ModuleError from save reaches the caller.
    ReportArchive::save(*pages, ReportOutputSettings::resolvePath(context.report.output().archiveFileName));
}
