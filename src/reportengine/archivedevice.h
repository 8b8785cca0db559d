// The "Archive" device: the pages go to the report's archive file (ReportArchive).
#pragma once

#include "reportengine/reportdevice.h"

class ArchiveDevice : public ReportDevice
{
public:
    // Writes the output settings' archive file; ModuleError with the file error.
    void deliver(const PageModelPtr &pages, Context &context) override;
};
