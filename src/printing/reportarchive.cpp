// Archive file: magic, version, length-prefixed payload, checksum. Everything read is
// checked before it is used, so a damaged file can never index past a table.
#include "printing/reportarchive.h"

#include "common/moduleerror.h"
#include "printing/checkedsavefile.h"

#include <QDataStream>
#include <QFile>
#include <bit>

using namespace Qt::StringLiterals;

namespace {
// A fixed stream version, so the encoding of doubles, strings and colours does not follow Qt's
// default; writer and reader both use it.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

// Floats go as their raw 32-bit pattern: exact, and always 4 bytes, whatever floating-point
// precision the stream is set to.
void putF(QDataStream &s, float v) { s << std::bit_cast<quint32>(v); }
float getF(QDataStream &s)
{
    quint32 bits = 0;
    s >> bits;
    return std::bit_cast<float>(bits);
}

[[noreturn]] void damaged()
{
    // One message for every structural problem, whatever the check that found it.
    throw ModuleError(u"The report archive is truncated or damaged."_s);
}

// Rejects a count before its loop when even the smallest encoding of that many entries exceeds the
// bytes left; e.g. 1000 items of at least 24 bytes need 24000 bytes, so with 5000 left the file is
// damaged. The product is taken in 64 bits so it cannot wrap.
void checkCount(QDataStream &s, quint32 count, qint64 minBytesEach)
{
    if (s.status() != QDataStream::Ok || qint64(count) * minBytesEach > s.device()->bytesAvailable())
        damaged();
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
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(value >= lo && value <= hi))
        damaged();
}

void checkCoordinate(double value)
{
    checkRange(value, -kMaxCoordinateMm, kMaxCoordinateMm);
}
}

// Payload order: page size and name, then fonts, text styles, pens, fills, the outline, and each
// page's pool, items and text lines; fromBytes() reads in exactly this order.
QByteArray ReportArchive::toBytes(const PageModel &m)
{
    QByteArray payload;
    {
        // The inner scope ends this stream before the payload is used below.
        QDataStream s(&payload, QIODevice::WriteOnly);
        s.setVersion(kStreamVersion);
        s << m.pageSize().width() << m.pageSize().height() << m.documentName();
        s << quint32(m.fonts().size());
        for (const FontSpec &f : m.fonts())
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
        s << quint32(m.pageCount());
        for (int i = 0; i < m.pageCount(); ++i) {
            const PageData &p = m.page(i);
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
    }
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(kStreamVersion);
    // Envelope: magic, version, the payload as a length-prefixed byte array, and a 16-bit checksum
    // of the payload.
    s << Magic << Version << payload << quint16(qChecksum(payload));
    return out;
}

PageModel ReportArchive::fromBytes(const QByteArray &bytes)
{
    QDataStream head(bytes);
    head.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    // The magic is checked first, so an unrelated file reports "not a report archive" rather than
    // "damaged".
    head >> magic;
    if (head.status() != QDataStream::Ok || magic != Magic)
        throw ModuleError(u"The file is not a report archive."_s);
    head >> version;
    if (head.status() != QDataStream::Ok)
        damaged();
    // Any version other than the current one is refused outright.
    if (version != Version)
        throw ModuleError(u"Report archive version %1 is not supported."_s.arg(version));
    QByteArray payload;
    quint16 checksum = 0;
    head >> payload >> checksum;
    // The checksum covers the payload only; a truncated envelope fails the status check instead.
    if (head.status() != QDataStream::Ok || quint16(qChecksum(payload)) != checksum)
        damaged();

    PageModel m;
    QDataStream s(payload);
    s.setVersion(kStreamVersion);
    double w = 0, h = 0;
    QString name;
    s >> w >> h >> name;
    // Written so that NaN and zero fail; the range checks below cap the size.
    if (!(w > 0 && h > 0))
        damaged();
    checkRange(w, 0, kMaxPageMm);
    checkRange(h, 0, kMaxPageMm);
    m.setPageSize(QSizeF(w, h));
    m.setDocumentName(name);
    quint32 n = 0;
    s >> n;
    checkCount(s, n, 4);
    for (quint32 i = 0; i < n; ++i) {
        FontSpec f;
        s >> f.family >> f.pointSize >> f.bold >> f.italic >> f.ascent >> f.descent >> f.lineHeight;
        if (!(f.pointSize > 0))
            damaged();
        checkRange(f.pointSize, 0, kMaxFontPt);
        for (const double metric : {f.ascent, f.descent, f.lineHeight})
            checkRange(metric, 0, kMaxFontMetricMm);
        m.fontsForBuild().append(f);
    }
    s >> n;
    checkCount(s, n, 7);
    for (quint32 i = 0; i < n; ++i) {
        TextStyle t;
        s >> t.font >> t.color >> t.clip;
        // Fonts are read before text styles, so every style's font index can be checked against
        // the finished font table.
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
        // The parent must be -1 (a root) or an earlier node, which rules out cycles; e.g. node 3
        // may name -1 to 2. Pages are checked only once all pages are read.
        if (kind > OutlineNode::SubReportNode || parent < -1 || parent >= qint32(i) || page < 0)
            damaged();
        checkCoordinate(node.y);
        node.kind = OutlineNode::Kind(kind);
        node.page = page;
        node.parent = parent;
        m.outlineForBuild().append(node);
    }
    s >> n;
    checkCount(s, n, 12);
    for (quint32 pg = 0; pg < n; ++pg) {
        PageData p;
        quint32 items = 0;
        s >> p.pool >> items;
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
            // The style index is checked against the table that belongs to the item's kind; for
            // any other kind the bound is 0.
            const qsizetype styles = it.kind == Primitive::Text ? m.textStyles().size()
                                   : it.kind == Primitive::Line ? m.pens().size()
                                   : it.kind == Primitive::Rect ? m.fills().size()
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
            // Offset plus length is summed in 64 bits so it cannot wrap past the pool check; e.g.
            // with a 100-character pool, offset 90 and length 20 is damaged.
            if (qint64(l.offset) + l.length > p.pool.size())
                damaged();
            p.lines.append(l);
        }
        // Items are read before lines, so this second pass checks that each text item indexes a
        // line of its own page.
        for (const Primitive &it : std::as_const(p.items))
            if (it.kind == Primitive::Text && it.data >= quint32(p.lines.size()))
                damaged();
        m.pagesForBuild().append(std::move(p));
    }
    // The payload must be consumed exactly: a read error or trailing bytes both mark it damaged.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        damaged();
    for (const OutlineNode &node : m.outline())
        if (node.page >= std::max(1, m.pageCount()))
            damaged();
    return m;
}

void ReportArchive::save(const PageModel &pages, const QString &path)
{
    CheckedSaveFile file(path, u"Cannot write the report archive \"%1\""_s);
    file.open();
    file.write(toBytes(pages));
    file.commit();
}

PageModel ReportArchive::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ModuleError(u"Cannot open the report archive \"%1\": %2"_s.arg(path, file.errorString()));
    // The whole file is read into memory, and fromBytes() checks it before anything is used.
    return fromBytes(file.readAll());
}
