// The one place a device kind becomes its implementation.
#pragma once

#include "reportengine/reportdevice.h"

#include <memory>

class ReportDeviceFactory
{
public:
    static std::unique_ptr<ReportDevice> create(ReportDevice::Kind kind);
};
