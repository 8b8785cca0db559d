// Measures at a fixed 1200 dpi, never at the resolution of a screen or printer.
#include "printing/textmeasurer.h"

#include "printing/reportfonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <memory>
#include <vector>

namespace {
constexpr double kDpi = 1200.0;
constexpr double kMmPerPx = 25.4 / kDpi;

struct Face
{
    FontSpec spec;
    QFontMetricsF metrics;
    QHash<QString, double> widths;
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

    Face &face(const FontSpec &spec)
    {
        for (auto &f : faces)
            if (f->spec.sameFace(spec))
                return *f;
        const QFont font = ReportFonts::font(spec.family, spec.pointSize, spec.bold, spec.italic);
        faces.push_back(std::make_unique<Face>(Face{spec, QFontMetricsF(font, &reference), {}}));
        return *faces.back();
    }
};

TextMeasurer::TextMeasurer() : d(new Private) {}

TextMeasurer::~TextMeasurer()
{
    delete d;
}

void TextMeasurer::completeMetrics(FontSpec &font) const
{
    const QFontMetricsF &fm = d->face(font).metrics;
    font.ascent = fm.ascent() * kMmPerPx;
    font.lineHeight = fm.lineSpacing() * kMmPerPx;
}

double TextMeasurer::width(const FontSpec &font, QStringView text) const
{
    Face &f = d->face(font);
    if (text.size() <= 64) {
        const QString key = text.toString();
        auto it = f.widths.constFind(key);
        if (it != f.widths.constEnd())
            return *it;
        const double w = f.metrics.horizontalAdvance(key) * kMmPerPx;
        f.widths.insert(key, w);
        return w;
    }
    return f.metrics.horizontalAdvance(text.toString()) * kMmPerPx;
}

QList<QStringView> TextMeasurer::breakLines(const FontSpec &font, QStringView text, double width,
                                            bool wrap) const
{
    QList<QStringView> lines;
    constexpr double slack = 1e-6;
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto paragraph = [&](QStringView para) {
        if (!wrap || para.isEmpty() || this->width(font, para) <= width + slack) {
            lines.append(para);
            return;
        }
        qsizetype pos = 0;
        const qsizetype len = para.size();
        while (pos < len) {
            QStringView rest = para.mid(pos);
            if (this->width(font, rest) <= width + slack) {
                lines.append(rest);
                return;
            }
            // Longest run of whole words that fits.
            qsizetype lastFit = -1;
            for (qsizetype i = pos + 1; i < len; ++i) {
                if (para.at(i) != QLatin1Char(' ') || para.at(i - 1) == QLatin1Char(' '))
                    continue;
                if (this->width(font, para.mid(pos, i - pos)) <= width + slack)
                    lastFit = i;
                else
                    break;
            }
            qsizetype end = lastFit;
            if (end < 0) {
                // The first word alone is too wide: break it between characters.
                end = pos + 1;
                while (end < len && para.at(end) != QLatin1Char(' ')
                       && this->width(font, para.mid(pos, end + 1 - pos)) <= width + slack)
                    ++end;
            }
            lines.append(para.mid(pos, end - pos));
            pos = end;
            while (pos < len && para.at(pos) == QLatin1Char(' '))
                ++pos;
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            paragraph(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    paragraph(text.mid(start));
    return lines;
}
