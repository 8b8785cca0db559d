// Which pages of a report a print job carries: a page list as a person types it in the
// print dialog or a host passes it ("2-3", "2,5"), turned into the pages to send.
#pragma once

#include <QList>
#include <QPageRanges>
#include <QString>

class PageSelection
{
public:
    // Reads a page list ("1-3,5"; blanks allowed); empty text means every page. Throws
    // ModuleError when the text is not a page list.
    static QPageRanges parse(const QString &text);

    // The 0-based indices of the pages `ranges` names (1-based) in a report of `pageCount`
    // pages, in page order, each once; empty ranges name every page. Throws ModuleError
    // when a named page lies past the last one.
    static QList<int> indices(const QPageRanges &ranges, int pageCount);
};
