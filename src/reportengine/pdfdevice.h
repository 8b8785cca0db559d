// Writes a page model to a PDF file with the fonts embedded as subsets, so the text
// stays selectable and searchable, and with the page model's outline as bookmarks.
#pragma once

#include "reportengine/pagemodel.h"
#include "reportengine/pdfoutline.h"
#include "reportengine/reportdevice.h"

#include <QList>
#include <QString>

class PdfDevice : public ReportDevice
{
public:
    // The "PDF" device: writes the output settings' file with the print request's
    // outline titles.
    void deliver(const PageModelPtr &pages, Context &context) override;

    // The bookmarks of `pages`: a root on the first page, titled after the report node, over
    // one entry per group node at the group's place. No outline gives no bookmarks.
    static QList<PdfBookmark> bookmarks(const PageModel &pages, const PdfOutlineTitles &titles = {});

    // Writes all pages with those bookmarks to `path` as CheckedSaveFile writes: a regular
    // file through a temporary file beside it, renamed when complete; a FIFO, a character
    // device or "-" (standard output) once the whole PDF is made. The output is opened
    // before anything is drawn, so an unwritable path fails at once. Throws ModuleError
    // with the file error; a regular file's earlier content stays on failure.
    static void write(const PageModel &pages, const QString &path, const PdfOutlineTitles &titles = {});
};
