// PDF through the PDF device, with the product groups' bookmark titles.
#include "reports/reportpdfexport.h"

#include "data/valuetext.h"
#include "reportengine/displayformat.h"
#include "reportengine/heappad.h"

using namespace Qt::StringLiterals;

QString ReportPdfExport::groupKey(const QVariant &breakValue)
{
    // An empty display format gives the value's default display text, the same text the group's
    // outline node is keyed by.
    return DisplayFormat::format(breakValue, QString());
}

QString ReportPdfExport::bookmarkTitle(const QVariant &code, const QVariant &description)
{
    return valueText(code) + u" - "_s + valueText(description);
}

void ReportPdfExport::write(const PageModel &pages, const PdfOutlineTitles &titles, const QString &path)
{
    // The pad is held while PdfDevice::write runs and is released when it returns or throws.
    const HeapPad pad;
    PdfDevice::write(pages, path, titles);
}
