// Prints a page model through the print system: the print dialog (or, without it, the
// queue, pages and copies a caller names), the report's paper unless the person picks
// another one, exactly the pages asked for, and the print system's answer checked.
#pragma once

#include "printing/pagemodel.h"
#include "printing/pagefit.h"
#include "printing/pdfdevice.h"

#include <QList>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

struct PrintRequest
{
    bool showDialog = true;     // false: no window, the queue, pages and copies below
    QString printerName;        // without the dialog; empty: the print system's default queue
    QString pages;              // without the dialog; a page list ("1-3,5"), empty: every page
    int copies = 1;             // without the dialog
    QWidget *parent = nullptr;  // of the dialog and messages
    PdfOutlineTitles outlineTitles;  // of the PDF saved instead when no printer exists
};

struct PrintOutcome
{
    bool printed = false;  // false: the person cancelled
    QString destination;   // the queue, or the PDF file written instead
    int jobId = 0;         // the print system's job number; 0 for a file or when unknown
    QString notice;        // for a status line: where the report went, a fitted paper, a waiting job
};

class PrinterDevice
{
public:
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
