// The report's PDF with the outline the preview has: a root named after the report and
// one bookmark per product group, titled with the product's code and description and
// pointing at the group's first page.
#pragma once

#include "reports/pdfoutline.h"

#include <QHash>
#include <QString>
#include <QVariant>

class PageModel;

class RelatorioPdfExport
{
public:
    // The key of a group's outline node: the text the engine titles it with.
    static QString groupKey(const QVariant &breakValue);
    // A product group's bookmark title, "77 - Picanha".
    static QString bookmarkTitle(const QVariant &code, const QVariant &description);

    // The bookmarks of `pages`: a root titled `title` on the first page over one entry per
    // group node of the page model, titled from `groupTitles` (by groupKey; the node's own
    // title when absent). No outline in the page model gives no bookmarks.
    static QList<PdfBookmark> bookmarks(const PageModel &pages, const QString &title,
                                        const QHash<QString, QString> &groupTitles);

    // Writes `pages` with those bookmarks to `path`, replacing it only once the whole file
    // is written. An unwritable path fails before anything is drawn.
    static void write(const PageModel &pages, const QString &title, const QHash<QString, QString> &groupTitles,
                      const QString &path);
};
