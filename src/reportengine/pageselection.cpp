// Page lists for print jobs.
#include "reportengine/pageselection.h"

#include "common/moduleerror.h"

using namespace Qt::StringLiterals;

QPageRanges PageSelection::parse(const QString &text)
{
    // Blank or whitespace-only text gives empty ranges, which indices reads as every page, so it
    // never reaches fromString.
    if (text.trimmed().isEmpty())
        return {};
    const QPageRanges ranges = QPageRanges::fromString(text);
    // fromString returns empty ranges for text it cannot read, so an empty result here means a bad
    // list rather than a blank one.
    if (ranges.isEmpty())
        throw ModuleError(u"Lista de páginas inválida: \"%1\". Use números de página e intervalos separados "
                          u"por vírgula, como 1-3,5."_s.arg(text));
    return ranges;
}

QList<int> PageSelection::indices(const QPageRanges &ranges, int pageCount)
{
    QList<int> pages;
    if (ranges.isEmpty()) {
        for (int i = 0; i < pageCount; ++i)
            pages.append(i);
        return pages;
    }
    // lastPage is the highest page named, so one check covers every range: "2-5" on a 3-page
    // report throws, naming page 5 and "3 páginas".
    if (ranges.lastPage() > pageCount) {
        const QString count = pageCount == 1 ? u"1 página"_s : u"%1 páginas"_s.arg(pageCount);
        throw ModuleError(u"A página %1 não existe: o relatório tem %2."_s.arg(ranges.lastPage()).arg(count));
    }
    // The ranges come sorted and merged, so the pages follow the report's order.
    for (const QPageRanges::Range &range : ranges.toRangeList())
        for (int page = range.from; page <= range.to; ++page)
            pages.append(page - 1);
    return pages;
}
