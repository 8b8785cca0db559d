// Prints a page model on a QPrinter after the print dialog (with page-range selection).
#pragma once

#include "printing/pagemodel.h"

#include <functional>

class QPrinter;
class QWidget;

class PrinterDevice
{
public:
    // Shows the dialog; false cancels printing. Tests replace it so nothing blocks.
    using DialogHook = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
    static void setDialogHook(DialogHook hook);

    // Prints the pages the dialog selects. With `showDialog` off the whole report goes to
    // the default printer. Returns false when the dialog was cancelled.
    static bool print(const PageModel &pages, bool showDialog, QWidget *parent = nullptr);
    // Prints pages `from`..`to` (1-based, 0 = all) on an already set-up printer.
    static void printTo(const PageModel &pages, QPrinter &printer, int from = 0, int to = 0);
};
