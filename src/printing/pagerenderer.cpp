// Replaying primitives: the page model already holds every position and line break.
#include "printing/pagerenderer.h"

#include "printing/reportfonts.h"

#include <QPaintDevice>
#include <QPainter>
#include <vector>

namespace {
constexpr double kMmPerPt = 25.4 / 72.0;
}

void PageRenderer::render(QPainter &painter, const PageModel &pages, int index, double pixelsPerMm, QPointF origin)
{
    // An index outside the model draws nothing.
    if (index < 0 || index >= pages.pageCount())
        return;
    const PageData &page = pages.page(index);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Font sizes are set so that one point covers pixelsPerMm * 25.4 / 72 device pixels
    // whatever resolution the device reports.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    // A device reporting 1200 dpi drawn at 1200/25.4 pixels per mm gives a scale of 1.0, as does a
    // 96 dpi screen at 96/25.4; twice that zoom gives 2.0.
    const double fontScale = pixelsPerMm * 25.4 / dpi;
    // On coarse devices hairlines would vanish.
    const double minPen = pixelsPerMm < 12 ? 1.0 : 0.0;

    // Fonts are built once per call, indexed like the model's font table, so each text only
    // switches by index.
    std::vector<QFont> fonts;
    fonts.reserve(size_t(pages.fonts().size()));
    for (const FontSpec &f : pages.fonts()) {
        QFont font = ReportFonts::font(f.family, f.pointSize * fontScale, f.bold, f.italic);
        fonts.push_back(font);
    }
    auto px = [&](double x, double y) { return QPointF(origin.x() + x * pixelsPerMm, origin.y() + y * pixelsPerMm); };

    // Font and text colour are tracked to skip repeated painter calls; penIsText records whether
    // the pen still holds a text colour, since lines and rectangles replace it.
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penIsText = false;
    for (const Primitive &p : page.items) {
        switch (p.kind) {
        case Primitive::Text: {
            const TextStyle &st = pages.textStyles().at(p.style);
            const FontSpec &fmt = pages.fonts().at(st.font);
            if (currentFont != st.font) {
                painter.setFont(fonts[st.font]);
                currentFont = st.font;
            }
            if (!penIsText || currentColor != st.color) {
                painter.setPen(QColor::fromRgba(st.color));
                currentColor = st.color;
                penIsText = true;
            }
            if (st.clip) {
                painter.save();
                painter.setClipRect(QRectF(px(p.x, p.y), QSizeF(p.w * pixelsPerMm, p.h * pixelsPerMm)),
                                    Qt::IntersectClip);
            }
            // The first baseline sits one ascent below the box top, and each further line one line
            // height lower; empty lines draw nothing but still take their height.
            double baseline = p.y + fmt.ascent;
            for (quint32 i = p.data; i < quint32(page.lines.size()); ++i) {
                const TextLine &l = page.lines.at(i);
                if (l.length)
                    painter.drawText(px(p.x + l.dx, baseline),
                                     QString::fromRawData(page.pool.constData() + l.offset, l.length));
                if (l.last)
                    break;
                baseline += fmt.lineHeight;
            }
            if (st.clip) {
                painter.restore();
                // restore() brings back the font and pen from before the clip, so the tracked
                // state is marked stale.
                currentFont = -1;
                penIsText = false;
            }
            break;
        }
        case Primitive::Line: {
            const PenStyle &pen = pages.pens().at(p.style);
            // Widths are in points: 0.5 pt at 1200/25.4 pixels per mm is 0.5 × 25.4/72 × 47.24 ≈
            // 8.3 pixels.
            QPen qpen(QColor::fromRgba(pen.color), std::max(minPen, pen.width * kMmPerPt * pixelsPerMm));
            qpen.setCapStyle(Qt::FlatCap);
            painter.setPen(qpen);
            penIsText = false;
            painter.drawLine(px(p.x, p.y), px(p.x + p.w, p.y + p.h));
            break;
        }
        case Primitive::Rect: {
            const FillStyle &fill = pages.fills().at(p.style);
            const QRectF r(px(p.x, p.y), QSizeF(p.w * pixelsPerMm, p.h * pixelsPerMm));
            // The fill is drawn first so the outline lies over it; a zero pen width leaves the
            // rectangle without an outline.
            if (fill.filled)
                painter.fillRect(r, QColor::fromRgba(fill.brushColor));
            if (fill.penWidth > 0) {
                painter.setPen(QPen(QColor::fromRgba(fill.penColor), std::max(minPen, fill.penWidth * kMmPerPt * pixelsPerMm)));
                // Clearing the brush keeps drawRect from filling with whatever brush the painter
                // still holds.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                penIsText = false;
            }
            break;
        }
        }
    }
    painter.restore();
}
