// The report's PDF with the outline the preview has: a root named after the report and
// one bookmark per product group, titled with the product's code and description and
// pointing at the group's first page.
#pragma once

#include "reportengine/pdfdevice.h"

#include <QString>
#include <QVariant>

class PageModel;

class ReportPdfExport
{
public:
    // The key of a group's outline node: the text the engine titles it with.
    static QString groupKey(const QVariant &breakValue);
    // A product group's bookmark title, "77 - Picanha".
    static QString bookmarkTitle(const QVariant &code, const QVariant &description);

    // Writes `pages` to `path` with the bookmarks PdfDevice makes with `titles`, as
    // PdfDevice::write does (a regular file is replaced only once the whole file is
    // written; an unwritable path fails before anything is drawn).
    static void write(const PageModel &pages, const PdfOutlineTitles &titles, const QString &path);
};
