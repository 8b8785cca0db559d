// Prints a page model through the print system: the print dialog (or, without it, the
// queue, pages and copies a caller names), the report's paper unless the person picks
// another one, exactly the pages asked for, and the print system's answer checked.
#pragma once

#include "reportengine/pagefit.h"
#include "reportengine/pagemodel.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/printrequest.h"
#include "reportengine/reportdevice.h"

#include <QList>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

class PrinterDevice : public ReportDevice
{
public:
    // The "Printer" device: the report's print request, with the dialog as its output
    // settings say and the viewer as the dialog's parent; the outcome goes to `context`.
    void deliver(const PageModelPtr &pages, Context &context) override;

    // Shows the dialog; false cancels printing. Tests replace it so nothing blocks; the
    // hook then stands for the whole choice, the no-printer case included.
    using DialogHook = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
    static void setDialogHook(DialogHook hook);
    // Answers the no-printer prompt with the PDF file to write, empty to cancel. Tests
    // replace it so nothing blocks.
    using NoPrinterHook = std::function<QString(QWidget *parent, const QString &message)>;
    static void setNoPrinterHook(NoPrinterHook hook);

    // Prints `pages` as `request` says. Throws ModuleError, with the print system's words,
    // when it refuses the job or does not answer; without the dialog also when no such
    // queue exists, or for a bad page list or copy count. Nothing is sent then.
    static PrintOutcome print(const PageModel &pages, const PrintRequest &request);
    static PrintOutcome print(const PageModel &pages, bool showDialog, QWidget *parent = nullptr);

    // Paints the pages with 0-based `indices`, in that order, on a set-up printer, fitted
    // to its paper. Throws ModuleError when painting cannot start.
    static PageFit paint(const PageModel &pages, QPrinter &printer, const QList<int> &indices);
};
