// Screen, printer, PDF file and archive file by kind.
#include "printing/reportdevicefactory.h"

#include "printing/archivedevice.h"
#include "printing/pdfdevice.h"
#include "printing/printerdevice.h"
#include "printing/screendevice.h"

std::unique_ptr<ReportDevice> ReportDeviceFactory::create(ReportDevice::Kind kind)
{
    // Each kind yields a new device of its own class, owned by the caller through the returned
    // pointer; only a value outside the four enumerators leaves the switch.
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
    // Only such an out-of-range kind gets here.
    Q_UNREACHABLE();
    return nullptr;
}
