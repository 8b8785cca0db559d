// Replaying primitives: the page model already holds every position and line break, so
// a text only needs its glyphs, shaped once per renderer.
#include "reportengine/pagerenderer.h"

#include "reportengine/reportfonts.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {
// One point is 1/72 inch, so 25.4 / 72 ≈ 0.3528 mm.
constexpr double kMmPerPt = 25.4 / 72.0;
// Shaped texts kept; a full cache starts again, so it never grows with the report.
constexpr qsizetype kCachedTexts = 4096;
}

PageRenderer::PageRenderer(const PageModel &pages, double pixelsPerMm, bool shapeOnce)
    : m_pages(pages), m_pixelsPerMm(pixelsPerMm), m_shapeOnce(shapeOnce)
{
}

PageRenderer::~PageRenderer() = default;

// This renderer is temporary and never shapes glyphs once, so nothing is cached between calls.
void PageRenderer::render(QPainter &painter, const PageModel &pages, int index, double pixelsPerMm, QPointF origin)
{
    // One page: shaping its texts for later pages would cost more than drawing them.
    PageRenderer(pages, pixelsPerMm, false).render(painter, index, origin);
}

void PageRenderer::useDevice(QPaintDevice *device)
{
    // A null device falls back to 72 dpi. Fonts are rebuilt only when the dpi changes or the
    // model's font count differs from what was built.
    const double dpi = device ? device->logicalDpiY() : 72.0;
    if (dpi == m_dpi && m_fonts.size() == size_t(m_pages.fonts().size()))
        return;
    m_dpi = dpi;
    // Font sizes are set so that one point covers pixelsPerMm * 25.4 / 72 device pixels
    // whatever resolution the device reports.
    const double fontScale = m_pixelsPerMm * 25.4 / dpi;
    m_fonts.clear();
    for (const FontDescription &f : m_pages.fonts())
        m_fonts.push_back(ReportFonts::font(f.family, f.pointSize * fontScale, f.bold, f.italic));
    // Shaped glyphs depend on the rebuilt font sizes, so every per-font cache is emptied along
    // with the fonts.
    m_glyphs.assign(m_fonts.size(), {});
    m_cached = 0;
}

const QList<QGlyphRun> &PageRenderer::glyphs(QPaintDevice *device, int font, QStringView text)
{
    QHash<QString, QList<QGlyphRun>> &cache = m_glyphs[size_t(font)];
    // The lookup key wraps the caller's characters without copying them; the key that is inserted
    // at the end is a real copy, so the cache does not depend on the caller's buffer.
    const QString key = QString::fromRawData(text.data(), text.size());
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // Once kCachedTexts shapes are stored, every font's cache is emptied together and the count
    // starts again from zero.
    if (m_cached >= kCachedTexts) {
        for (auto &c : m_glyphs)
            c.clear();
        m_cached = 0;
    }
    // Laid out as drawText() lays a text out: one line, never wrapped, baseline at y 0.
    QTextLayout layout(key, m_fonts[size_t(font)], device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    // The very wide line keeps the text on one line, and moving it up by its ascent puts the
    // baseline at y 0, so drawGlyphRun at a baseline point lands the text there.
    line.setPosition(QPointF(0, -line.ascent()));
    layout.endLayout();
    ++m_cached;
    return *cache.insert(QString(text.data(), text.size()), layout.glyphRuns());
}

void PageRenderer::render(QPainter &painter, int index, QPointF origin)
{
    if (index < 0 || index >= m_pages.pageCount())
        return;
    const PageData &page = m_pages.page(index);
    useDevice(painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // On coarse devices hairlines would vanish.
    DrawState state{origin, m_pixelsPerMm < 12 ? 1.0 : 0.0};
    for (const Primitive &p : page.items) {
        switch (p.kind) {
        case Primitive::Text:
            drawText(painter, page, p, state);
            break;
        case Primitive::Line:
            drawLine(painter, p, state);
            break;
        case Primitive::Rect:
            drawRect(painter, p, state);
            break;
        }
    }
    painter.restore();
}

QPointF PageRenderer::toDevice(const DrawState &state, double x, double y) const
{
    return {state.origin.x() + x * m_pixelsPerMm, state.origin.y() + y * m_pixelsPerMm};
}

void PageRenderer::drawText(QPainter &painter, const PageData &page, const Primitive &p, DrawState &state)
{
    const TextStyle &st = m_pages.textStyles().at(p.style);
    const FontDescription &fmt = m_pages.fonts().at(st.font);
    // The pen is set only when the colour changes or when a line or rectangle has replaced it
    // since the last text.
    if (!state.penIsText || state.currentColor != st.color) {
        painter.setPen(QColor::fromRgba(st.color));
        state.currentColor = st.color;
        state.penIsText = true;
    }
    if (st.clip) {
        painter.save();
        painter.setClipRect(QRectF(toDevice(state, p.x, p.y), QSizeF(p.w * m_pixelsPerMm, p.h * m_pixelsPerMm)),
                            Qt::IntersectClip);
    }
    // The first baseline sits one ascent below the box's top, and each following line moves down
    // by lineHeight. An empty line draws nothing but still takes its place.
    double baseline = p.y + fmt.ascent;
    for (quint32 i = p.data; i < quint32(page.lines.size()); ++i) {
        const TextLine &l = page.lines.at(i);
        if (l.length)
            drawTextLine(painter, st.font, toDevice(state, p.x + l.dx, baseline),
                     QStringView(page.pool).mid(l.offset, l.length), state);
        if (l.last)
            break;
        baseline += fmt.lineHeight;
    }
    if (st.clip) {
        painter.restore();
        // restore() undoes the font and pen set inside the clip, so both are marked unknown to
        // force them to be set again before the next text.
        state.currentFont = -1;
        state.penIsText = false;
    }
}

void PageRenderer::drawTextLine(QPainter &painter, int font, QPointF at, QStringView text, DrawState &state)
{
    if (m_shapeOnce) {
        for (const QGlyphRun &run : glyphs(painter.device(), font, text))
            painter.drawGlyphRun(at, run);
        return;
    }
    // Without shaping once, the font is set only when it differs from the last one used.
    if (state.currentFont != font) {
        painter.setFont(m_fonts[font]);
        state.currentFont = font;
    }
    painter.drawText(at, QString::fromRawData(text.data(), text.size()));
}

void PageRenderer::drawLine(QPainter &painter, const Primitive &p, DrawState &state) const
{
    const PenStyle &pen = m_pages.pens().at(p.style);
    // The width is converted from points to device pixels. For example, 0.75 pt at 10 px/mm gives
    // 0.75 × 0.3528 × 10 ≈ 2.65 px.
    QPen qpen(QColor::fromRgba(pen.color), std::max(state.minPen, pen.width * kMmPerPt * m_pixelsPerMm));
    qpen.setCapStyle(Qt::FlatCap);
    painter.setPen(qpen);
    state.penIsText = false;
    // The ends of straight lines fall on pixel edges, so a rule drawn as one line
    // covers exactly the pixels of the same rule drawn in pieces.
    QPointF from = toDevice(state, p.x, p.y), to = toDevice(state, p.x + p.w, p.y + p.h);
    // For a vertical line (w 0) the y ends are rounded, and for a horizontal line (h 0) the x ends
    // are rounded; a diagonal line is drawn as it is.
    if (p.w == 0) {
        from.setY(std::round(from.y()));
        to.setY(std::round(to.y()));
    } else if (p.h == 0) {
        from.setX(std::round(from.x()));
        to.setX(std::round(to.x()));
    }
    painter.drawLine(from, to);
}

void PageRenderer::drawRect(QPainter &painter, const Primitive &p, DrawState &state) const
{
    const FillStyle &fill = m_pages.fills().at(p.style);
    const QRectF r(toDevice(state, p.x, p.y), QSizeF(p.w * m_pixelsPerMm, p.h * m_pixelsPerMm));
    // The fill is drawn first and the outline over it; a pen width of 0 leaves the rectangle
    // without an outline.
    if (fill.filled)
        painter.fillRect(r, QColor::fromRgba(fill.brushColor));
    if (fill.penWidth > 0) {
        painter.setPen(
            QPen(QColor::fromRgba(fill.penColor), std::max(state.minPen, fill.penWidth * kMmPerPt * m_pixelsPerMm)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        // The outline pen replaced the text pen, so the next text must set its colour again.
        state.penIsText = false;
    }
}
