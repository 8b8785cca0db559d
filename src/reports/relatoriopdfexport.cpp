// PDF through the PDF device, with the product groups' bookmark titles.
#include "reports/relatoriopdfexport.h"

#include "data/valuetext.h"
#include "printing/displayformat.h"
#include "printing/heappad.h"

using namespace Qt::StringLiterals;

// Formats the break value with an empty display format, which gives the text the engine titles the
// group's outline node with.
QString RelatorioPdfExport::groupKey(const QVariant &breakValue)
{
    return DisplayFormat::format(breakValue, QString());
}

QString RelatorioPdfExport::bookmarkTitle(const QVariant &code, const QVariant &description)
{
    // Both parts go through valueText and are joined by " - ".
    return valueText(code) + u" - "_s + valueText(description);
}

void RelatorioPdfExport::write(const PageModel &pages, const PdfOutlineTitles &titles, const QString &path)
{
    // The pad lasts for the whole PDF write and ends when write returns or throws.
    const HeapPad pad;
    PdfDevice::write(pages, path, titles);
}
