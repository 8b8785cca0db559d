// Placing report pages on the printer's paper.
#include "reportengine/pagefit.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Paper sizes are rounded to whole points; a millimetre tells the same paper apart.
constexpr double SamePaperMm = 1.0;

// Two sizes are the same paper when both width and height differ by at most SamePaperMm.
// Orientation counts: a 297 x 210 sheet is not the same paper as a 210 x 297 page.
bool samePaper(QSizeF a, QSizeF b)
{
    return std::abs(a.width() - b.width()) <= SamePaperMm && std::abs(a.height() - b.height()) <= SamePaperMm;
}
}

PageFit PageFit::compute(QSizeF page, QSizeF sheet, QRectF printable, int dpi)
{
    // A default fit is scale 1, origin (0, 0) and not fitted; it is returned unchanged when the
    // sheet is the page's paper or the page has no size. For example, 600 dpi gives 600 / 25.4 ≈
    // 23.62 pixels per millimetre.
    PageFit fit;
    const double pxPerMm = dpi / 25.4;
    fit.pixelsPerMm = pxPerMm;
    if (samePaper(page, sheet) || page.isEmpty())
        return fit;
    fit.fitted = true;
    if (printable.isEmpty())
        printable = QRectF(QPointF(0, 0), sheet);
    // The smaller ratio wins and 1.0 caps it, so the page shrinks but never grows. For example, a
    // 210 x 297 page in a 200 x 260 printable area gives min(1, 0.952, 0.875) = 0.875.
    fit.scale = std::min({1.0, printable.width() / page.width(), printable.height() / page.height()});
    fit.pixelsPerMm = pxPerMm * fit.scale;
    const QSizeF placed = page * fit.scale;
    // The centring offset is a position on the sheet, so it uses the unscaled pixels per
    // millimetre, while fit.pixelsPerMm, scaled, maps the page model's millimetres.
    fit.origin = QPointF(printable.left() + (printable.width() - placed.width()) / 2,
                         printable.top() + (printable.height() - placed.height()) / 2)
                 * pxPerMm;
    return fit;
}

PageFit PageFit::forPrinter(QSizeF page, const QPrinter &printer)
{
    // The layout is a copy, so changing its mode and margins below leaves the printer's own
    // settings untouched.
    QPageLayout layout = printer.pageLayout();
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    // What the device can mark: the sheet less the device's own minimum margins.
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
    return compute(page, sheet.size(), printable, printer.resolution());
}

QString PageFit::notice(QSizeF page, const QString &paperName) const
{
    if (!fitted)
        return {};
    // The paper name is looked up with the size turned upright, so a landscape page is named like
    // its portrait paper; its orientation goes into the text separately, and the scale is shown
    // rounded, e.g. 0.875 gives 88.
    const QString own = QPageSize(page.width() > page.height() ? page.transposed() : page, QPageSize::Millimeter).name();
    const QString orientation = page.width() > page.height() ? u"paisagem"_s : u"retrato"_s;
    return u"O relatório (%1 %2) foi ajustado ao papel %3: páginas impressas a %4% do tamanho, sem cortes."_s
        .arg(own, orientation, paperName)
        .arg(qRound(scale * 100));
}
