// Tables and pages of the archive, written and read field by field.
#include "reportengine/archivecodec.h"

#include "common/moduleerror.h"

#include <QDataStream>
#include <QIODevice>
#include <bit>

using namespace Qt::StringLiterals;

namespace {
// A float travels as its 32-bit pattern, so it takes exactly four bytes and comes back bit for
// bit, whatever floating-point precision the stream is set to.
void putF(QDataStream &s, float v) { s << std::bit_cast<quint32>(v); }
float getF(QDataStream &s)
{
    quint32 bits = 0;
    s >> bits;
    return std::bit_cast<float>(bits);
}

// Bounds far beyond any real report, so that sizes and positions read from a file can
// neither overflow pixel arithmetic nor ask a device for gigabytes.
constexpr double kMaxPageMm = 3000;
constexpr double kMaxCoordinateMm = 10000;
constexpr double kMaxFontPt = 1000;
constexpr double kMaxFontMetricMm = 1000;
constexpr double kMaxPenPt = 1000;

// A finite value within [lo, hi]; anything else (NaN included) marks the file damaged.
void checkRange(double value, double lo, double hi)
{
    if (!(value >= lo && value <= hi))
        ArchiveCodec::damaged();
}

void checkCoordinate(double value)
{
    checkRange(value, -kMaxCoordinateMm, kMaxCoordinateMm);
}

// The model's flags in the tables of version 3 on.
enum ModelFlag : quint8 { OutlineVisible = 1, NoRows = 2 };
} // namespace

namespace ArchiveCodec {

void damaged()
{
    throw ModuleError(u"O arquivo de relatório está truncado ou danificado."_s);
}

void checkCount(QDataStream &s, quint32 count, qint64 minBytesEach)
{
    // The status is checked first, so a count that failed to read is not trusted. The product is
    // taken in 64 bits, so even 4294967295 records of 24 bytes cannot overflow. For example, 1000
    // fills at 13 bytes each need at least 13000 bytes left.
    if (s.status() != QDataStream::Ok || qint64(count) * minBytesEach > s.device()->bytesAvailable())
        damaged();
}

void writeTables(QDataStream &s, const PageModel &m)
{
    // The fields are written in the order readTables reads them, so a change to one must be made
    // in both.
    s << m.pageSize().width() << m.pageSize().height() << m.documentName();
    s << quint32(m.fonts().size());
    for (const FontDescription &f : m.fonts())
        s << f.family << f.pointSize << f.bold << f.italic << f.ascent << f.descent << f.lineHeight;
    s << quint32(m.textStyles().size());
    for (const TextStyle &t : m.textStyles())
        s << t.font << t.color << t.clip;
    s << quint32(m.pens().size());
    for (const PenStyle &p : m.pens()) {
        s << p.color;
        putF(s, p.width);
    }
    s << quint32(m.fills().size());
    for (const FillStyle &f : m.fills()) {
        s << f.penColor;
        putF(s, f.penWidth);
        s << f.brushColor << f.filled;
    }
    s << quint32(m.outline().size());
    for (const OutlineNode &n : m.outline())
        s << quint8(n.kind) << n.title << qint32(n.page) << n.y << qint32(n.parent);
    // Both flags share one byte: a value of 3 means the outline is visible and the report had no
    // rows.
    s << m.title() << quint8((m.outlineVisible() ? OutlineVisible : 0) | (m.noRows() ? NoRows : 0));
}

void readTables(QDataStream &s, PageModel &m, quint16 version)
{
    double w = 0, h = 0;
    QString name;
    s >> w >> h >> name;
    // Zero and negative sizes are refused here, because the range checks below admit zero.
    if (!(w > 0 && h > 0))
        damaged();
    checkRange(w, 0, kMaxPageMm);
    checkRange(h, 0, kMaxPageMm);
    m.setPageSize(QSizeF(w, h));
    m.setDocumentName(name);
    quint32 n = 0;
    s >> n;
    // Each count is checked against the bytes left before its records are read, which bounds how
    // long a false count can keep the loop running.
    checkCount(s, n, 4);
    for (quint32 i = 0; i < n; ++i) {
        FontDescription f;
        s >> f.family >> f.pointSize >> f.bold >> f.italic >> f.ascent >> f.descent >> f.lineHeight;
        if (!(f.pointSize > 0))
            damaged();
        checkRange(f.pointSize, 0, kMaxFontPt);
        for (const double metric : {f.ascent, f.descent, f.lineHeight})
            checkRange(metric, 0, kMaxFontMetricMm);
        // Fonts are read before text styles, so each style's font index can be checked against the
        // fonts already in the model.
        m.fontsForBuild().append(f);
    }
    s >> n;
    checkCount(s, n, 7);
    for (quint32 i = 0; i < n; ++i) {
        TextStyle t;
        s >> t.font >> t.color >> t.clip;
        if (t.font >= m.fonts().size())
            damaged();
        m.textStylesForBuild().append(t);
    }
    s >> n;
    checkCount(s, n, 8);
    for (quint32 i = 0; i < n; ++i) {
        PenStyle p;
        s >> p.color;
        p.width = getF(s);
        checkRange(p.width, 0, kMaxPenPt);
        m.pensForBuild().append(p);
    }
    s >> n;
    checkCount(s, n, 13);
    for (quint32 i = 0; i < n; ++i) {
        FillStyle f;
        s >> f.penColor;
        f.penWidth = getF(s);
        s >> f.brushColor >> f.filled;
        checkRange(f.penWidth, 0, kMaxPenPt);
        m.fillsForBuild().append(f);
    }
    s >> n;
    checkCount(s, n, 21);
    for (quint32 i = 0; i < n; ++i) {
        OutlineNode node;
        quint8 kind = 0;
        qint32 page = 0, parent = 0;
        s >> kind >> node.title >> page >> node.y >> parent;
        // A parent must be -1 or an earlier node, so the outline is a tree without cycles, and
        // node 0 can only have parent -1. Page numbers are bounded later by checkOutline, once the
        // page count is known.
        if (kind > OutlineNode::SubReportNode || parent < -1 || parent >= qint32(i) || page < 0)
            damaged();
        checkCoordinate(node.y);
        node.kind = OutlineNode::Kind(kind);
        node.page = page;
        node.parent = parent;
        m.outlineForBuild().append(node);
    }
    // Older archives carry no title or flags, so the model's title and flags are left untouched
    // for them.
    if (version >= 3) {
        QString title;
        quint8 flags = 0;
        s >> title >> flags;
        m.setTitle(title);
        m.setOutlineVisible(flags & OutlineVisible);
        m.setNoRows(flags & NoRows);
    }
    // This one status check covers every field read since the last count check.
    if (s.status() != QDataStream::Ok)
        damaged();
}

void checkOutline(const PageModel &m, int pageCount)
{
    // With no pages, only page 0 passes, because pageCount 0 gives a bound of 1; with 3 pages,
    // only pages 0 to 2 pass.
    for (const OutlineNode &node : m.outline())
        if (node.page >= std::max(1, pageCount))
            damaged();
}

void writePage(QDataStream &s, const PageData &p)
{
    // The text pool comes before the items and lines, whose offsets refer into it.
    s << p.pool << quint32(p.items.size());
    for (const Primitive &it : p.items) {
        putF(s, it.x);
        putF(s, it.y);
        putF(s, it.w);
        putF(s, it.h);
        s << it.style << it.kind << it.flags << it.data;
    }
    s << quint32(p.lines.size());
    for (const TextLine &l : p.lines) {
        s << l.offset << l.length << l.last;
        putF(s, l.dx);
    }
}

PageData readPage(QDataStream &s, const PageModel &tables)
{
    PageData p;
    quint32 items = 0;
    s >> p.pool >> items;
    // The count is checked before reserve, so a false count cannot make the list allocate room for
    // records the file does not hold.
    checkCount(s, items, 24);
    p.items.reserve(items);
    for (quint32 i = 0; i < items; ++i) {
        Primitive it;
        it.x = getF(s);
        it.y = getF(s);
        it.w = getF(s);
        it.h = getF(s);
        s >> it.style >> it.kind >> it.flags >> it.data;
        for (const float v : {it.x, it.y, it.w, it.h})
            checkCoordinate(v);
        // The table that an item's style indexes depends on the item's kind; any other kind has a
        // bound of 0.
        const qsizetype styles = it.kind == Primitive::Text ? tables.textStyles().size()
                               : it.kind == Primitive::Line ? tables.pens().size()
                               : it.kind == Primitive::Rect ? tables.fills().size()
                                                            : 0;
        if (it.style >= styles)
            damaged();
        p.items.append(it);
    }
    quint32 lines = 0;
    s >> lines;
    checkCount(s, lines, 12);
    p.lines.reserve(lines);
    for (quint32 i = 0; i < lines; ++i) {
        TextLine l;
        s >> l.offset >> l.length >> l.last;
        l.dx = getF(s);
        checkCoordinate(l.dx);
        // The sum is taken in 64 bits, so an offset and length near the 32-bit limit cannot wrap
        // around and slip past the check.
        if (qint64(l.offset) + l.length > p.pool.size())
            damaged();
        p.lines.append(l);
    }
    // Text items are checked only once all lines are read, because the lines follow the items in
    // the stream.
    for (const Primitive &it : std::as_const(p.items))
        if (it.kind == Primitive::Text && it.data >= quint32(p.lines.size()))
            damaged();
    if (s.status() != QDataStream::Ok)
        damaged();
    return p;
}

} // namespace ArchiveCodec
