// PDF output through QPdfWriter, which embeds the TrueType fonts as subsets; qpdf adds the
// outline, which Qt's writer cannot write.
#include "reportengine/pdfdevice.h"

#include "common/moduleerror.h"
#include "reportengine/checkedsavefile.h"
#include "reportengine/heappad.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/report.h"
#include "reportengine/reportprogress.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int kResolution = 1200;

const QString kFailure = u"Não foi possível gravar o arquivo PDF \"%1\""_s;

QPageLayout layoutFor(const PageModel &pages)
{
    const QSizeF size = pages.pageSize();
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Draws every page into `file`, which must be open.
void draw(const PageModel &pages, CheckedSaveFile &file, const QString &path)
{
    QPdfWriter writer(file.device());
    writer.setResolution(kResolution);
    writer.setPageLayout(layoutFor(pages));
    writer.setTitle(pages.title());
    writer.setCreator(u"preembarque"_s);
    QPainter painter;
    if (!painter.begin(&writer))
        throw ModuleError(u"Não foi possível gravar o arquivo PDF \"%1\"."_s.arg(path));
    PageRenderer renderer(pages, kResolution / 25.4);
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        renderer.render(painter, i);
        // A cancelled run leaves through here: the temporary file goes, the earlier
        // file stays as it was.
        ReportProgress::report(ReportProgress::Written, i + 1, pages.pageCount());
    }
    painter.end();
}
}

QList<PdfBookmark> PdfDevice::bookmarks(const PageModel &pages, const PdfOutlineTitles &titles)
{
    const QList<OutlineNode> &outline = pages.outline();
    if (outline.isEmpty() || pages.pageCount() == 0)
        return {};
    const auto report = std::find_if(outline.begin(), outline.end(),
                                     [](const OutlineNode &n) { return n.kind == OutlineNode::ReportNode; });
    PdfBookmark root{titles.root.isEmpty() && report != outline.end() ? report->title : titles.root, 0, 0, {}};
    if (root.title.isEmpty())
        root.title = pages.documentName();
    for (const OutlineNode &node : outline)
        if (node.kind == OutlineNode::GroupNode)
            root.children.append({titles.groups.value(node.title, node.title), node.page, node.y, {}});
    return {root};
}

void PdfDevice::deliver(const PageModelPtr &pages, Context &context)
{
    const HeapPad pad;
    const Report &report = context.report;
    write(*pages, ReportOutputSettings::resolvePath(report.output().textFileName), report.printRequest().outlineTitles);
}

void PdfDevice::write(const PageModel &pages, const QString &path, const PdfOutlineTitles &titles)
{
    const QList<PdfBookmark> marks = bookmarks(pages, titles);
    CheckedSaveFile out(path, kFailure);
    out.open();
    if (!out.isStream()) {
        // Drawn into the temporary file beside the target, the outline appended to it.
        draw(pages, out, path);
        out.flush();
        const PdfOutline::Update update = PdfOutline::update(out.temporaryPath(), marks);
        if (update.whole) {
            CheckedSaveFile whole(path, kFailure);
            whole.open();
            whole.write(update.bytes);
            whole.commit();
            return;
        }
        out.write(update.bytes);
        out.commit();
        return;
    }
    // A pipe or a device takes the finished file: drawn in a private folder first, as qpdf
    // reads the file to make the outline.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ModuleError(u"Não foi possível criar uma pasta temporária para o PDF: %1"_s.arg(scratch.errorString()));
    const QString draft = scratch.filePath(u"relatorio.pdf"_s);
    {
        CheckedSaveFile file(draft, kFailure);
        file.open();
        draw(pages, file, draft);
        file.commit();
    }
    PdfOutline::add(draft, marks, [&out](QByteArrayView bytes) { out.write(bytes); });
    out.commit();
}
