// PDF output through QPdfWriter, which embeds the TrueType fonts as subsets.
#include "printing/pdfdevice.h"

#include "common/moduleerror.h"
#include "printing/checkedsavefile.h"
#include "printing/pagerenderer.h"
#include "printing/reportprogress.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace {
// Dots per inch of the PDF, so one millimetre is 1200/25.4 ≈ 47.2 device units.
constexpr int kResolution = 1200;

QPageLayout layoutFor(const PageModel &pages)
{
    const QSizeF size = pages.pageSize();
    const bool landscape = size.width() > size.height();
    // The size is given in portrait with the orientation set apart: a 297 × 210 mm page becomes a
    // 210 × 297 size marked Landscape.
    const QSizeF portrait = landscape ? size.transposed() : size;
    // Zero margins keep the model's millimetre positions measured from the paper's corner.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
}

void PdfDevice::write(const PageModel &pages, const QString &path)
{
    CheckedSaveFile file(path, u"Não foi possível gravar o arquivo PDF \"%1\""_s);
    file.open();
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
            // The writer starts with one page, so a new one is added only before the second and
            // later pages.
            if (i > 0)
                writer.newPage();
            renderer.render(painter, i);
            // A cancelled run leaves through here: the temporary file goes, the earlier
            // file stays as it was.
            ReportProgress::report(ReportProgress::Written, i + 1, pages.pageCount());
        }
        painter.end();
    }
    file.commit();
}
