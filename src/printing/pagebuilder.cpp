// Building pages: text breaking, pool sharing, style tables.
#include "printing/pagebuilder.h"

#include <algorithm>

namespace {
constexpr double kMmPerPt = 25.4 / 72.0;

TextMeasurer &sharedMeasurer()
{
    // Widths are cached across reports: the same faces and texts recur.
    static TextMeasurer measurer;
    return measurer;
}
}

// The measurer is the process-wide one, so its width cache survives from one builder to the next.
PageBuilder::PageBuilder(std::shared_ptr<PageModel> model)
    : m_model(std::move(model)), m_measurer(sharedMeasurer())
{
}

int PageBuilder::newPage()
{
    m_page = m_model->addPage();
    // Pool offsets index the new page's own pool, so the lookup built for an earlier page must not
    // carry over.
    m_poolIndex.clear();
    return m_page;
}

int PageBuilder::fontIndex(const FontSpec &font)
{
    // Consecutive texts in the same face reuse the last index without completing metrics again.
    if (m_lastFont >= 0 && m_lastSpec.sameFace(font))
        return m_lastFont;
    FontSpec full = font;
    m_measurer.completeMetrics(full);
    m_lastFont = m_model->fontIndex(full);
    m_lastSpec = full;
    return m_lastFont;
}

quint32 PageBuilder::poolOffset(QStringView text)
{
    QString &pool = m_model->pageForBuild(m_page).pool;
    const QString key = text.toString();
    auto it = m_poolIndex.constFind(key);
    if (it != m_poolIndex.constEnd())
        return *it;
    // A text not yet on the page goes at the pool's end: with 40 characters pooled, "Total" lands
    // at offset 40, and later equal texts on this page reuse 40.
    const auto offset = quint32(pool.size());
    pool += text;
    m_poolIndex.insert(key, offset);
    return offset;
}

void PageBuilder::appendLines(PageData &page, int fontIdx, int alignment, double width,
                              const QList<QStringView> &lines)
{
    const FontSpec &font = m_model->fonts().at(fontIdx);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        TextLine tl;
        // Empty lines take no pool space and point at offset 0; the length is capped at 65535 to
        // fit quint16.
        tl.offset = line.isEmpty() ? 0 : poolOffset(line);
        tl.length = quint16(std::min<qsizetype>(line.size(), 0xffff));
        // Only the final line is flagged; the renderer stops replaying the item's lines at that
        // flag.
        tl.last = i + 1 == lines.size() ? 1 : 0;
        if (alignment != Primitive::AlignLeft && !line.isEmpty()) {
            const double slack = width - m_measurer.width(font, line);
            // The shift is the box's spare width: a 50 mm box and a 30 mm line give dx 20
            // right-aligned or 10 centred.
            tl.dx = float(alignment == Primitive::AlignCenter ? slack / 2 : slack);
        }
        page.lines.append(tl);
    }
}

double PageBuilder::addText(const TextSpec &spec, QRectF box, QStringView text)
{
    const int fi = fontIndex(spec.font);
    const FontSpec &font = m_model->fonts().at(fi);
    QList<QStringView> lines = m_measurer.breakLines(font, text, box.width(), spec.wrap);
    const double needed = double(lines.size()) * font.lineHeight;
    // Stretching grows the box to hold every line, so such a text never overflows vertically.
    if (spec.stretch && needed > box.height())
        box.setHeight(needed);
    bool overflow = needed > box.height() + 1e-6;
    // Widths are checked only for clipping texts that already fit in height; the 1e-6 mm margin
    // absorbs rounding.
    if (spec.clip && !overflow)
        for (QStringView l : lines)
            if (m_measurer.width(font, l) > box.width() + 1e-6) {
                overflow = true;
                break;
            }
    PageData &page = m_model->pageForBuild(m_page);
    Primitive p;
    p.kind = Primitive::Text;
    p.x = float(box.x());
    p.y = float(box.y());
    p.w = float(box.width());
    p.h = float(box.height());
    p.flags = quint8(spec.alignment);
    // The style's clip flag is set only for a clipping text that really overflows, so the renderer
    // clips no other text.
    p.style = quint16(m_model->textStyleIndex(TextStyle{quint16(fi), spec.color.rgba(), spec.clip && overflow}));
    // data holds the index of the item's first line, taken before its lines are appended.
    p.data = quint32(page.lines.size());
    appendLines(page, fi, spec.alignment, box.width(), lines);
    page.items.append(p);
    return box.height();
}

int PageBuilder::reserveText(const TextSpec &spec, QRectF box)
{
    addText(spec, box, QStringView());
    // The index is that of the item addText just appended to the current page.
    return int(m_model->page(m_page).items.size() - 1);
}

void PageBuilder::fillText(int page, int item, QStringView text)
{
    PageData &pd = m_model->pageForBuild(page);
    Primitive &p = pd.items[item];
    const int fi = m_model->textStyles().at(p.style).font;
    const FontSpec &font = m_model->fonts().at(fi);
    TextLine &tl = pd.lines[p.data];
    // The text is appended without the pool index, since that index belongs to the current page
    // while `page` may be an earlier one.
    tl.offset = quint32(pd.pool.size());
    tl.length = quint16(text.size());
    pd.pool += text;
    const int align = p.flags & Primitive::AlignMask;
    const double w = m_measurer.width(font, text);
    if (align != Primitive::AlignLeft) {
        const double slack = p.w - w;
        tl.dx = float(align == Primitive::AlignCenter ? slack / 2 : slack);
    }
    if (w > p.w + 1e-6) {
        // A copy of the style with clipping on gets its own index, leaving the existing table
        // entry unchanged for any other item holding it.
        TextStyle st = m_model->textStyles().at(p.style);
        st.clip = true;
        p.style = quint16(m_model->textStyleIndex(st));
    }
}

void PageBuilder::addLine(QPointF from, QPointF to, const QColor &color, double weightPt)
{
    Primitive p;
    p.kind = Primitive::Line;
    p.x = float(from.x());
    p.y = float(from.y());
    p.w = float(to.x() - from.x());
    p.h = float(to.y() - from.y());
    p.style = quint16(m_model->penIndex(PenStyle{color.rgba(), float(weightPt)}));
    m_model->pageForBuild(m_page).items.append(p);
}

void PageBuilder::addRect(QRectF box, const QColor &penColor, double penWidthPt, const QColor &brush, bool filled)
{
    Primitive p;
    p.kind = Primitive::Rect;
    p.x = float(box.x());
    p.y = float(box.y());
    p.w = float(box.width());
    p.h = float(box.height());
    p.style = quint16(m_model->fillIndex(FillStyle{penColor.rgba(), float(penWidthPt), brush.rgba(), filled}));
    m_model->pageForBuild(m_page).items.append(p);
}

double PageBuilder::textHeight(const TextSpec &spec, double width, QStringView text)
{
    const FontSpec &font = m_model->fonts().at(fontIndex(spec.font));
    return double(m_measurer.breakLines(font, text, width, spec.wrap).size()) * font.lineHeight;
}

static_assert(sizeof(Primitive) == 24, "a primitive stays compact");
static_assert(kMmPerPt > 0);
