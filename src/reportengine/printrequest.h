// What a print job asks for when no dialog asks the person (queue, pages, copies), and what
// the job did; the report carries the request, the printer device answers with the outcome.
#pragma once

#include "reportengine/pdfoutline.h"

#include <QString>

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
