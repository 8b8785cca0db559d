// PDF through the PDF device, then the outline added before the file replaces its path.
#include "reports/relatoriopdfexport.h"

#include "common/moduleerror.h"
#include "data/valuetext.h"
#include "printing/displayformat.h"
#include "printing/heappad.h"
#include "printing/pagemodel.h"
#include "printing/pdfdevice.h"
#include "reports/exportfile.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

QString RelatorioPdfExport::groupKey(const QVariant &breakValue)
{
    return DisplayFormat::format(breakValue, QString());
}

QString RelatorioPdfExport::bookmarkTitle(const QVariant &code, const QVariant &description)
{
    return valueText(code) + u" - "_s + valueText(description);
}

QList<PdfBookmark> RelatorioPdfExport::bookmarks(const PageModel &pages, const QString &title,
                                                 const QHash<QString, QString> &groupTitles)
{
    if (pages.outline().isEmpty() || pages.pageCount() == 0)
        return {};
    PdfBookmark root{title, 0, 0, {}};
    for (const OutlineNode &node : pages.outline())
        if (node.kind == OutlineNode::GroupNode)
            root.children.append({groupTitles.value(node.title, node.title), node.page, node.y, {}});
    return {root};
}

void RelatorioPdfExport::write(const PageModel &pages, const QString &title,
                               const QHash<QString, QString> &groupTitles, const QString &path)
{
    const HeapPad pad;
    ExportFile out(path, u"PDF"_s);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ModuleError(u"Não foi possível criar uma pasta temporária para o PDF: %1"_s.arg(scratch.errorString()));
    const QString draft = scratch.filePath(u"relatorio.pdf"_s);
    PdfDevice::write(pages, draft);
    PdfOutline::add(draft, bookmarks(pages, title, groupTitles), [&out](QByteArrayView bytes) { out.write(bytes); });
    out.commit();
}
