// Building pages: text breaking, pool sharing, style tables.
#include "reportengine/pagebuilder.h"

#include <algorithm>

namespace {
// Overflow smaller than this is not worth a clip region: invisible at any zoom.
constexpr double kClipTolerance = 0.1;  // mm
// Converts a pen width in points to millimetres, so the line merger gets half the pen width in mm.
constexpr double kMmPerPt = 25.4 / 72.0;
constexpr double kUnbounded = 1e9;  // mm: ink whose place is not known yet

// Gives back the spare capacity of a page's lists once nothing more will be appended to them.
void squeeze(PageData &page)
{
    page.items.squeeze();
    page.lines.squeeze();
    page.pool.squeeze();
}
}

PageBuilder::PageBuilder(std::shared_ptr<PageModel> model) : m_model(std::move(model)) {}

// Pool offsets are only valid within one page's pool, so the pool index is cleared along with the
// merger. The previous page is squeezed first; on the first call there is none.
int PageBuilder::newPage()
{
    if (m_page >= 0)
        squeeze(m_model->pageForBuild(m_page));
    m_page = m_model->addPage();
    m_merger.reset();
    m_poolIndex.clear();
    m_poolEntries.clear();
    return m_page;
}

void PageBuilder::finish()
{
    // This also squeezes the last page, which no later newPage() call closed.
    for (PageData &page : m_model->pagesForBuild())
        squeeze(page);
}

// Consecutive texts in the same face skip completing the metrics and the model lookup.
// m_faceOfFont maps each model font index to the measurer's face, and gaps in it are filled with
// -1.
int PageBuilder::fontIndex(const FontDescription &font)
{
    if (m_lastFont >= 0 && m_lastFace.sameFace(font))
        return m_lastFont;
    FontDescription full = font;
    m_measurer.completeMetrics(full);
    m_lastFont = m_model->fontIndex(full);
    m_lastFace = full;
    if (size_t(m_lastFont) >= m_faceOfFont.size())
        m_faceOfFont.resize(size_t(m_lastFont) + 1, -1);
    m_faceOfFont[size_t(m_lastFont)] = m_measurer.face(full);
    return m_lastFont;
}

// Identical texts on one page share a single pool slice. Candidates are compared by reading their
// stored slice back, so a second "Total" returns the first one's offset and the pool does not
// grow.
quint32 PageBuilder::poolOffset(QStringView text)
{
    QString &pool = m_model->pageForBuild(m_page).pool;
    const size_t hash = StringIndex::hashOf(text);
    const int id = m_poolIndex.find(text, hash, [&](int i) {
        const auto &e = m_poolEntries[size_t(i)];
        return QStringView(pool).mid(e.first, e.second);
    });
    if (id >= 0)
        return m_poolEntries[size_t(id)].first;
    const auto offset = quint32(pool.size());
    pool += text;
    m_poolEntries.emplace_back(offset, quint32(text.size()));
    m_poolIndex.insert(hash, int(m_poolEntries.size() - 1));
    return offset;
}

double PageBuilder::addText(const TextFormat &fmt, QRectF box, QStringView text)
{
    if (text.isEmpty())
        return box.height();
    return placeText(fmt, box, text);
}

double PageBuilder::placeText(const TextFormat &fmt, QRectF box, QStringView text)
{
    // Breaking is limited to what can show. For a box at y 280 on a 297 mm page with 5 mm lines,
    // maxLines is int(17/5)+1 = 4. A stretched text gets no line limit, since its height depends
    // on every line.
    const int fi = fontIndex(fmt.font);
    const int face = m_faceOfFont[size_t(fi)];
    const FontDescription &font = m_model->fonts().at(fi);
    // Nothing of a text shows beyond its page (or beyond its box when clipped), so a text
    // of any length is laid out in the time its page's worth takes.
    TextMeasurer::Visible visible;
    const QSizeF pageSize = m_model->pageSize();
    if (!pageSize.isEmpty()) {
        visible.reach = fmt.clip ? box.width() : pageSize.width();
        visible.alignment = fmt.alignment;
        if (!fmt.stretch && font.lineHeight > 0)
            visible.maxLines = int(std::max(0.0, pageSize.height() - box.y()) / font.lineHeight) + 1;
    }
    m_measurer.breakLines(face, text, box.width(), fmt.wrap, visible, m_lines);
    const QList<TextMeasurer::Line> &lines = m_lines;
    // The height inked is the line heights between the first and last line, plus the last line's
    // ascent and descent.
    const double inked = double(lines.size() - 1) * font.lineHeight + font.ascent + font.descent;
    if (fmt.stretch && double(lines.size()) * font.lineHeight > box.height())
        box.setHeight(double(lines.size()) * font.lineHeight);
    // Overflow counts only beyond 0.1 mm, in height or in any line's width. Only overflow together
    // with fmt.clip gives a clipped style.
    bool overflow = inked > box.height() + kClipTolerance;
    for (const TextMeasurer::Line &l : lines)
        overflow = overflow || l.width > box.width() + kClipTolerance;

    // Where the glyphs go, for the line merging: the lines' own extent, cut by a clip.
    const bool clipped = fmt.clip && overflow;
    double left = kUnbounded, right = -kUnbounded;
    for (const TextMeasurer::Line &l : lines) {
        const double slack = box.width() - l.width;
        const double dx = fmt.alignment == Primitive::AlignCenter ? slack / 2
                        : fmt.alignment == Primitive::AlignRight  ? slack
                                                                  : 0;
        left = std::min(left, dx);
        right = std::max(right, dx + l.width);
    }
    QRectF ink(box.x() + left, box.y(), right - left, inked);
    // A reserved text has unknown content, so its ink spans every x and the box's full height. A
    // movable text also counts as reaching everything to its left.
    if (text.isEmpty())
        ink = QRectF(-kUnbounded, box.y(), 2 * kUnbounded, std::max(inked, box.height()));
    else if (clipped)
        ink = ink.intersected(box);
    if (fmt.movable)
        ink.setLeft(-kUnbounded);
    m_merger.drawn(ink);

    PageData &page = m_model->pageForBuild(m_page);
    Primitive p;
    p.kind = Primitive::Text;
    p.x = float(box.x());
    p.y = float(box.y());
    p.w = float(box.width());
    p.h = float(box.height());
    p.flags = quint8(fmt.alignment);
    // data indexes the first TextLine of this text.
    p.style = quint16(m_model->textStyleIndex(TextStyle{quint16(fi), fmt.color.rgba(), clipped}));
    p.data = quint32(page.lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TextMeasurer::Line &line = lines.at(i);
        TextLine tl;
        tl.offset = line.text.isEmpty() ? 0 : poolOffset(line.text);
        // The length field is 16 bits wide, so longer lines are cut to 0xffff characters.
        tl.length = quint16(std::min<qsizetype>(line.text.size(), 0xffff));
        tl.last = i + 1 == lines.size() ? 1 : 0;
        if (fmt.alignment != Primitive::AlignLeft) {
            const double slack = box.width() - line.width;
            tl.dx = float(fmt.alignment == Primitive::AlignCenter ? slack / 2 : slack);
        }
        page.lines.append(tl);
    }
    page.items.append(p);
    return box.height();
}

// Reserves an empty text whose index fillText() later fills in. The ink is already noted, so no
// later line merges across its place.
int PageBuilder::reserveText(const TextFormat &fmt, QRectF box)
{
    placeText(fmt, box, QStringView());
    return int(m_model->page(m_page).items.size() - 1);
}

void PageBuilder::fillText(int page, int item, QStringView text)
{
    PageData &pd = m_model->pageForBuild(page);
    Primitive &p = pd.items[item];
    const int fi = m_model->textStyles().at(p.style).font;
    // Only the first TextLine is rewritten. Its alignment offset is recomputed from the new text's
    // measured width.
    TextLine &tl = pd.lines[p.data];
    // An earlier content ("page 1 of ?") that ends the pool gives its room back; the pool
    // grows by exactly the new text, as it was squeezed when its page was done.
    if (tl.length > 0 && qsizetype(tl.offset) + tl.length == pd.pool.size())
        pd.pool.truncate(tl.offset);
    pd.pool.reserve(pd.pool.size() + text.size());
    tl.offset = quint32(pd.pool.size());
    tl.length = quint16(text.size());
    pd.pool += text;
    const int align = p.flags & Primitive::AlignMask;
    if (align != Primitive::AlignLeft) {
        const double slack = p.w - m_measurer.width(m_faceOfFont[size_t(fi)], text);
        tl.dx = float(align == Primitive::AlignCenter ? slack / 2 : slack);
    }
}

// The line is stored as a start point and a delta. When the merger extends an earlier line
// instead, nothing is appended. The index passed is the one the line would otherwise get.
void PageBuilder::addLine(QPointF from, QPointF to, const QColor &color, double weightPt)
{
    Primitive p;
    p.kind = Primitive::Line;
    p.x = float(from.x());
    p.y = float(from.y());
    p.w = float(to.x() - from.x());
    p.h = float(to.y() - from.y());
    p.style = quint16(m_model->penIndex(PenStyle{color.rgba(), float(weightPt)}));
    QList<Primitive> &items = m_model->pageForBuild(m_page).items;
    const double halfPen = weightPt * kMmPerPt / 2;
    if (m_mergesLines && m_merger.merge(items, p, halfPen, int(items.size())))
        return;
    items.append(p);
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
    const double halfPen = penWidthPt * kMmPerPt / 2;
    // The box is widened by half the pen, so later line segments are not merged where they would
    // be drawn under this rectangle.
    m_merger.drawn(box.normalized().adjusted(-halfPen, -halfPen, halfPen, halfPen));
    m_model->pageForBuild(m_page).items.append(p);
}

double PageBuilder::textWidth(const TextFormat &fmt, QStringView text)
{
    return m_measurer.width(m_faceOfFont[size_t(fontIndex(fmt.font))], text);
}

// Keeps every line whose baseline lies within 0.1 mm of `bottom`. With y 10, ascent 4, line height
// 5 and bottom 22, the baselines are 14, 19 and 24, so the second line becomes the last. The text
// is always restyled as clipped.
void PageBuilder::cutText(int page, int item, double bottom)
{
    PageData &pd = m_model->pageForBuild(page);
    Primitive &p = pd.items[item];
    if (p.y + p.h <= bottom)
        return;
    const TextStyle style = m_model->textStyles().at(p.style);
    const FontDescription &font = m_model->fonts().at(style.font);
    double baseline = p.y + font.ascent;
    for (quint32 i = p.data;; ++i) {
        TextLine &line = pd.lines[i];
        if (line.last)
            break;
        baseline += font.lineHeight;
        if (baseline > bottom + kClipTolerance) {
            line.last = 1;
            break;
        }
    }
    p.h = float(bottom - p.y);
    p.style = quint16(m_model->textStyleIndex(TextStyle{style.font, style.color, true}));
}

double PageBuilder::textHeight(const TextFormat &fmt, double width, QStringView text)
{
    const int fi = fontIndex(fmt.font);
    const FontDescription &font = m_model->fonts().at(fi);
    // Counts every line, with no visible limit, times the line height; ascent and descent are not
    // added.
    return double(m_measurer.breakLines(m_faceOfFont[size_t(fi)], text, width, fmt.wrap).size()) * font.lineHeight;
}

// A field added to Primitive breaks the build here, until the size is checked again.
static_assert(sizeof(Primitive) == 24, "a primitive stays compact");
