// Screen, printer, PDF file and archive file by kind.
#include "reportengine/reportdevicefactory.h"

#include "reportengine/archivedevice.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/printerdevice.h"
#include "reportengine/screendevice.h"

// Each Kind maps to a newly allocated device that the caller owns through the unique_ptr. The
// switch names every enumerator, so the code after it is reached only by a value outside the enum.
std::unique_ptr<ReportDevice> ReportDeviceFactory::create(ReportDevice::Kind kind)
{
    switch (kind) {
    case ReportDevice::Kind::Screen:
        return std::make_unique<ScreenDevice>();
    case ReportDevice::Kind::Printer:
        return std::make_unique<PrinterDevice>();
    case ReportDevice::Kind::Pdf:
        return std::make_unique<PdfDevice>();
    case ReportDevice::Kind::Archive:
        return std::make_unique<ArchiveDevice>();
    }
    Q_UNREACHABLE();
    return nullptr;
}
