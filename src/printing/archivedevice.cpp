// Archive output through the archive's own writer.
#include "printing/archivedevice.h"

#include "printing/heappad.h"
#include "printing/report.h"
#include "printing/reportarchive.h"

void ArchiveDevice::deliver(const PageModelPtr &pages, Context &context)
{
    const HeapPad pad;
    ReportArchive::save(*pages, ReportOutputSettings::resolvePath(context.report.output().archiveFileName));
}
