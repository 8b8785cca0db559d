// Page lists as a person types them in the print dialog or a host passes them ("1-3,5"):
// any text is a page list or refused with ModuleError. A list that reads prints as a
// list that reads back the same, and names, for a report of any length, the pages it
// holds, in order, each once.
#include "common/moduleerror.h"
#include "reportengine/pageselection.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QPageRanges ranges;
    try {
        ranges = PageSelection::parse(text);
    } catch (const ModuleError &) {
        return 0;
    }
    if (ranges.isEmpty()) {
        // Only a blank text means every page.
        require(text.trimmed().isEmpty());
        require(PageSelection::indices(ranges, 3) == QList<int>({0, 1, 2}));
        return 0;
    }
    require(ranges.firstPage() >= 1 && ranges.firstPage() <= ranges.lastPage());
    require(PageSelection::parse(ranges.toString()) == ranges);

    for (const int pageCount : {1, 7, 250, ranges.lastPage()}) {
        if (pageCount > 100000)
            continue;
        QList<int> pages;
        try {
            pages = PageSelection::indices(ranges, pageCount);
        } catch (const ModuleError &) {
            // A page past the last one.
            require(ranges.lastPage() > pageCount);
            continue;
        }
        require(ranges.lastPage() <= pageCount);
        int expected = 0;
        for (int page = 1; page <= pageCount; ++page) {
            if (!ranges.contains(page))
                continue;
            require(expected < pages.size() && pages.at(expected) == page - 1);
            ++expected;
        }
        require(expected == pages.size());
    }
    return 0;
}
