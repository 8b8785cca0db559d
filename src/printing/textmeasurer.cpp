// Measures at a fixed 1200 dpi, never at the resolution of a screen or printer.
#include "printing/textmeasurer.h"

#include "printing/reportfonts.h"
#include "printing/stringindex.h"

#include <QFontMetricsF>
#include <QImage>
#include <memory>
#include <vector>

namespace {
constexpr double kDpi = 1200.0;
// Millimetres per pixel at 1200 dpi: a 600 px advance is 600 × 25.4 / 1200 = 12.7 mm.
constexpr double kMmPerPx = 25.4 / kDpi;
// Widths are compared with this tolerance, so a text whose width equals the box up to rounding
// still fits on one line.
constexpr double kSlack = 1e-6;
// Texts longer than this are measured on every call and never enter the cache.
constexpr qsizetype kCachedLength = 64;
// Widths kept per face. Most texts of a report recur (types, dates, headings) but codes and
// weights do not; a full cache starts again, so it never grows with the report.
constexpr size_t kCachedTexts = 4096;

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
    // Maps a text's hash to its entry index; candidates with the same hash are compared through
    // text().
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
    // A 1x1 image whose only use is as the paint device that supplies the metrics' resolution.
    QImage reference{1, 1, QImage::Format_ARGB32};
    std::vector<std::unique_ptr<Face>> faces;

    Private()
    {
        // 1200 dots per inch divided by 0.0254 m per inch gives 47244 dots per metre after
        // rounding.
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
    // A linear search over the faces already made. Ids are indexes into faces, which only grows,
    // so an id stays valid for this measurer's lifetime.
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
    // The whole cache is dropped at once. Entries, pool and index are cleared together because
    // index ids point at entries and entries point at pool offsets.
    if (f.entries.size() >= kCachedTexts) {
        f.entries.clear();
        f.pool.resize(0);
        f.index.clear();
    }
    const auto offset = quint32(f.pool.size());
    f.pool += text;
    // The width is measured through a view of the pool copy, without another allocation; the view
    // is used before the pool can change again.
    const double w = f.metrics.horizontalAdvance(QString::fromRawData(f.pool.constData() + offset, text.size())) * kMmPerPx;
    f.entries.push_back({offset, quint32(text.size()), w});
    f.index.insert(hash, int(f.entries.size() - 1));
    return w;
}

QList<TextMeasurer::Line> TextMeasurer::breakLines(int faceId, QStringView text, double width, bool wrap) const
{
    QList<Line> lines;
    breakLines(faceId, text, width, wrap, lines);
    return lines;
}

void TextMeasurer::breakLines(int faceId, QStringView text, double width, bool wrap, QList<Line> &lines) const
{
    // Each line's text is a view into `text`, so `text` must outlive the lines.
    lines.clear();
    auto paragraph = [&](QStringView para) {
        const double full = para.isEmpty() ? 0 : this->width(faceId, para);
        // Without wrap, a paragraph is one line even when it is wider than the box.
        if (!wrap || full <= width + kSlack) {
            lines.append({para, full});
            return;
        }
        qsizetype pos = 0;
        const qsizetype len = para.size();
        while (pos < len) {
            const QStringView rest = para.mid(pos);
            const double restWidth = this->width(faceId, rest);
            if (restWidth <= width + kSlack) {
                lines.append({rest, restWidth});
                return;
            }
            // Longest run of whole words that fits.
            qsizetype end = -1;
            double endWidth = 0;
            // A candidate break is each space that follows a non-space, that is, the end of a
            // word. Widths grow with i, so the first run that is too wide ends the search. For "ab
            // cd ef" in a box that holds "ab cd" but not "ab cd ef", end is 5 and the next line
            // starts at 6.
            for (qsizetype i = pos + 1; i < len; ++i) {
                if (para.at(i) != QLatin1Char(' ') || para.at(i - 1) == QLatin1Char(' '))
                    continue;
                const double w = this->width(faceId, para.mid(pos, i - pos));
                if (w > width + kSlack)
                    break;
                end = i;
                endWidth = w;
            }
            if (end < 0) {
                // The first word alone is too wide: break it between characters.
                end = pos + 1;
                endWidth = this->width(faceId, para.mid(pos, 1));
                while (end < len && para.at(end) != QLatin1Char(' ')) {
                    const double w = this->width(faceId, para.mid(pos, end + 1 - pos));
                    if (w > width + kSlack)
                        break;
                    ++end;
                    endWidth = w;
                }
            }
            lines.append({para.mid(pos, end - pos), endWidth});
            pos = end;
            while (pos < len && para.at(pos) == QLatin1Char(' '))
                ++pos;
        }
    };
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // CR, LF and CRLF each end one paragraph; an empty paragraph still yields a zero-width
        // line.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            paragraph(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // The text after the last break is always a paragraph, so empty text gives one empty line and
    // a trailing newline adds an empty line.
    paragraph(text.mid(start));
}
