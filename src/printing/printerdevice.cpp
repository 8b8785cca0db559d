// Printer output: the print dialog chooses printer and page range; pages replay through
// the same renderer as the screen and the PDF.
#include "printing/printerdevice.h"

#include "common/moduleerror.h"
#include "printing/pagerenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// Keeps the one hook in a function-local static, so setDialogHook() and runDialog() share it and
// it is built on first use.
PrinterDevice::DialogHook &dialogHook()
{
    static PrinterDevice::DialogHook hook;
    return hook;
}

bool runDialog(QPrinter &printer, int pageCount, QWidget *parent)
{
    // A set hook replaces the whole dialog, and its answer alone decides whether printing goes on.
    if (dialogHook())
        return dialogHook()(printer, pageCount, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The page bounds are clamped to at least 1, so an empty model still gives the dialog a valid
    // 1 to 1 range.
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}
}

void PrinterDevice::setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

bool PrinterDevice::print(const PageModel &pages, bool showDialog, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    const QSizeF size = pages.pageSize();
    // A page wider than tall goes to Qt in portrait dimensions plus landscape orientation; e.g.
    // 297×210 mm becomes a 210×297 mm paper turned landscape.
    const bool landscape = size.width() > size.height();
    printer.setPageSize(QPageSize(landscape ? size.transposed() : size, QPageSize::Millimeter));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Full-page mode puts the painter's origin at the paper's corner, so the renderer's millimetre
    // positions are not shifted by margins.
    printer.setFullPage(true);
    printer.setDocName(pages.documentName());
    printer.setFromTo(1, std::max(1, pages.pageCount()));
    if (showDialog && !runDialog(printer, pages.pageCount(), parent))
        return false;
    // Zero for both tells printTo() to print every page.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    printTo(pages, printer, from, to);
    return true;
}

void PrinterDevice::printTo(const PageModel &pages, QPrinter &printer, int from, int to)
{
    // Turns the 1-based from/to into 0-based indices, capping `to` at the page count; e.g. from 2,
    // to 9 on 5 pages prints indices 1 to 4. An empty model gives last = -1 and returns before the
    // printer is opened.
    const int first = from > 0 ? from - 1 : 0;
    const int last = to > 0 ? std::min(to, pages.pageCount()) - 1 : pages.pageCount() - 1;
    if (last < first)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ModuleError(QStringLiteral("Cannot start printing on \"%1\".").arg(printer.printerName()));
    // Device pixels per millimetre; e.g. 1200 dpi gives about 47.24.
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = first; i <= last; ++i) {
        // A new sheet only between pages, so no blank sheet comes first.
        if (i > first)
            printer.newPage();
        PageRenderer::render(painter, pages, i, pxPerMm);
    }
    painter.end();
}
