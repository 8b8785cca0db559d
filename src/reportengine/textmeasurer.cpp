// Measures at a fixed 1200 dpi, never at the resolution of a screen or printer.
#include "reportengine/textmeasurer.h"

#include "reportengine/reportfonts.h"
#include "reportengine/stringindex.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
constexpr double kDpi = 1200.0;
constexpr double kMmPerPx = 25.4 / kDpi;
constexpr double kSlack = 1e-6;
constexpr qsizetype kCachedLength = 64;
// Widths kept per face. Most texts of a report recur (types, dates, headings) but codes and
// weights do not; a full cache starts again, so it never grows with the report.
constexpr size_t kCachedTexts = 4096;
// Characters of the first slice a wrapped line measures, unless the rest of its paragraph
// is short enough to be measured whole.
constexpr qsizetype kFirstProbe = 32;
constexpr qsizetype kWholeRest = 256;
// Characters of the first slice of an over-long line, and the most a page's text line holds.
constexpr qsizetype kFirstSlice = 256;
constexpr qsizetype kMaxSlice = 0xffff;

struct Face
{
    struct Entry
    {
        quint32 offset;
        quint32 length;
        double width;
    };
    FontDescription fmt;
    QFontMetricsF metrics;
    StringIndex index;
    QString pool;  // the cached texts one after another
    std::vector<Entry> entries;

    QStringView text(int id) const
    {
        const Entry &e = entries[size_t(id)];
        return QStringView(pool).mid(e.offset, e.length);
    }
};
}

struct TextMeasurer::Private
{
    QImage reference{1, 1, QImage::Format_ARGB32};
    std::vector<std::unique_ptr<Face>> faces;

    Private()
    {
        const int dpm = qRound(kDpi / 0.0254);
        reference.setDotsPerMeterX(dpm);
        reference.setDotsPerMeterY(dpm);
    }
};

TextMeasurer::TextMeasurer() : d(new Private) {}

TextMeasurer::~TextMeasurer()
{
    delete d;
}

int TextMeasurer::face(const FontDescription &fmt) const
{
    for (size_t i = 0; i < d->faces.size(); ++i)
        if (d->faces[i]->fmt.sameFace(fmt))
            return int(i);
    const QFont font = ReportFonts::font(fmt.family, fmt.pointSize, fmt.bold, fmt.italic);
    auto f = std::make_unique<Face>(Face{fmt, QFontMetricsF(font, &d->reference), {}, {}, {}});
    d->faces.push_back(std::move(f));
    return int(d->faces.size() - 1);
}

void TextMeasurer::completeMetrics(FontDescription &font) const
{
    const QFontMetricsF &fm = d->faces[size_t(face(font))]->metrics;
    font.ascent = fm.ascent() * kMmPerPx;
    font.descent = fm.descent() * kMmPerPx;
    font.lineHeight = fm.lineSpacing() * kMmPerPx;
}

double TextMeasurer::width(int faceId, QStringView text) const
{
    Face &f = *d->faces[size_t(faceId)];
    if (text.size() > kCachedLength)
        return f.metrics.horizontalAdvance(text.toString()) * kMmPerPx;
    const size_t hash = StringIndex::hashOf(text);
    const int id = f.index.find(text, hash, [&f](int i) { return f.text(i); });
    if (id >= 0)
        return f.entries[size_t(id)].width;
    if (f.entries.size() >= kCachedTexts) {
        f.entries.clear();
        f.pool.resize(0);
        f.index.clear();
    }
    const auto offset = quint32(f.pool.size());
    f.pool += text;
    const double w = f.metrics.horizontalAdvance(QString::fromRawData(f.pool.constData() + offset, text.size())) * kMmPerPx;
    f.entries.push_back({offset, quint32(text.size()), w});
    f.index.insert(hash, int(f.entries.size() - 1));
    return w;
}

QList<TextMeasurer::Line> TextMeasurer::breakLines(int faceId, QStringView text, double width, bool wrap) const
{
    QList<Line> lines;
    breakLines(faceId, text, width, wrap, Visible(), lines);
    return lines;
}

TextMeasurer::Line TextMeasurer::slice(int faceId, QStringView line, double reach, int alignment) const
{
    for (qsizetype n = kFirstSlice;; n *= 2) {
        n = std::min({n, line.size(), kMaxSlice});
        const QStringView s = alignment == Primitive::AlignRight    ? line.last(n)
                            : alignment == Primitive::AlignCenter ? line.mid((line.size() - n) / 2, n)
                                                                  : line.first(n);
        const double w = width(faceId, s);
        if (w >= reach || n == line.size() || n == kMaxSlice)
            return {s, w};
    }
}

bool TextMeasurer::Breaking::fits(double w) const
{
    return w <= width + kSlack;
}

void TextMeasurer::breakLines(int faceId, QStringView text, double width, bool wrap, const Visible &visible,
                              QList<Line> &lines) const
{
    lines.clear();
    Breaking b{faceId, width, visible, lines, {}};
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !b.full(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            breakParagraph(text.mid(start, i - start), wrap, b);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    breakParagraph(text.mid(start), wrap, b);
}

// Every line measures a few slices of about its own length, never the rest of its
// paragraph, so a text is broken in time linear in its length. Widths grow with the
// slice, so the longest slice that fits is found by halving.
void TextMeasurer::breakParagraph(QStringView para, bool wrap, Breaking &b) const
{
    if (b.full())
        return;
    if (!wrap) {
        if (para.size() > LongLine && b.visible.reach > 0)
            b.lines.append(slice(b.face, para, b.visible.reach, b.visible.alignment));
        else
            b.lines.append({para, para.isEmpty() ? 0 : width(b.face, para)});
        return;
    }
    qsizetype pos = 0;
    const qsizetype len = para.size();
    do {
        double restWidth = 0;
        const qsizetype limit = tooWideEnd(para, pos, b, &restWidth);
        if (limit < 0) {
            b.lines.append({para.mid(pos), restWidth});
            return;
        }
        double endWidth = 0;
        qsizetype end = wordsEnd(para, pos, limit, b, &endWidth);
        if (end < 0)
            end = charactersEnd(para, pos, limit, b, &endWidth);
        b.lines.append({para.mid(pos, end - pos), endWidth});
        pos = end;
        while (pos < len && para.at(pos) == QLatin1Char(' '))
            ++pos;
    } while (pos < len && !b.full());
}

// The end of a slice from `pos` that is too wide, or -1 when the rest fits (its width in
// `restWidth`): a short rest is tried whole, a long one in slices doubling from a few words.
qsizetype TextMeasurer::tooWideEnd(QStringView para, qsizetype pos, const Breaking &b, double *restWidth) const
{
    const qsizetype len = para.size();
    qsizetype probe = len - pos <= kWholeRest ? len - pos : kFirstProbe;
    for (;;) {
        const qsizetype limit = std::min(len, pos + probe);
        const double w = width(b.face, para.mid(pos, limit - pos));
        if (!b.fits(w))
            return limit;
        if (limit == len) {
            *restWidth = w;
            return -1;
        }
        probe *= 2;
    }
}

// The end of the longest run of whole words from `pos` that fits (at the first of a run of
// spaces), with its width; -1 when not even the first word fits. Ends at `limit` or later
// are too wide.
qsizetype TextMeasurer::wordsEnd(QStringView para, qsizetype pos, qsizetype limit, Breaking &b,
                                 double *endWidth) const
{
    std::vector<qsizetype> &spaces = b.spaces;
    spaces.clear();
    for (qsizetype i = pos + 1; i < limit; ++i)
        if (para.at(i) == QLatin1Char(' ') && para.at(i - 1) != QLatin1Char(' '))
            spaces.push_back(i);
    qsizetype end = -1;
    size_t lo = 0, hi = spaces.size();  // spaces[< lo] fit, spaces[>= hi] do not
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const double w = width(b.face, para.mid(pos, spaces[mid] - pos));
        if (b.fits(w)) {
            end = spaces[mid];
            *endWidth = w;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return end;
}

// The first word alone is too wide: it breaks between characters, at least one to a line.
qsizetype TextMeasurer::charactersEnd(QStringView para, qsizetype pos, qsizetype limit, const Breaking &b,
                                      double *endWidth) const
{
    qsizetype wordEnd = pos + 1;
    while (wordEnd < limit && para.at(wordEnd) != QLatin1Char(' '))
        ++wordEnd;
    qsizetype end = pos + 1;
    *endWidth = width(b.face, para.mid(pos, 1));
    // Ends in [lo, hi] are untried; the word's and the slice's own ends are too wide.
    qsizetype lo = pos + 2, hi = std::min(wordEnd, limit) - 1;
    while (lo <= hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const double w = width(b.face, para.mid(pos, mid - pos));
        if (b.fits(w)) {
            end = mid;
            *endWidth = w;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return end;
}
