// Device-independent text measuring and line breaking, in millimetres. Every device then
// draws the same lines at the same places.
#pragma once

#include "reportengine/pagemodel.h"

#include <QList>
#include <QString>
#include <vector>

class TextMeasurer
{
public:
    TextMeasurer();
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer &) = delete;
    TextMeasurer &operator=(const TextMeasurer &) = delete;

    // A handle for a face (family, size, weight, slant) used by the calls below.
    int face(const FontDescription &font) const;
    // Fills in ascent, descent and line height of `font` (mm).
    void completeMetrics(FontDescription &font) const;
    // Advance width of `text`, mm.
    double width(int face, QStringView text) const;
    double width(const FontDescription &font, QStringView text) const { return width(face(font), text); }

    struct Line
    {
        QStringView text;
        double width;  // mm
    };
    // What of a text can show at all, so that no more of it is measured: no line after
    // the first `maxLines` (0: every line), and of an unwrapped line of more than
    // LongLine characters only a slice at its aligned end (the start, the middle or the
    // end, by `alignment`, a Primitive alignment) at least `reach` mm wide (0: whole).
    struct Visible
    {
        int maxLines = 0;
        double reach = 0;
        int alignment = 0;
    };
    static constexpr qsizetype LongLine = 4096;
    // Breaks `text` into lines that fit `width` mm: at CR, LF or CRLF always; with
    // `wrap` at spaces, and inside a word wider than the box between characters. Takes
    // time linear in the length of the text.
    QList<Line> breakLines(int face, QStringView text, double width, bool wrap) const;
    // The same, of what can show, into `out` (cleared first), which keeps its capacity
    // between calls.
    void breakLines(int face, QStringView text, double width, bool wrap, const Visible &visible,
                    QList<Line> &out) const;

private:
    Line slice(int face, QStringView line, double reach, int alignment) const;

    // One breakLines() call: what every paragraph of its text shares.
    struct Breaking
    {
        int face;
        double width;
        const Visible &visible;
        QList<Line> &lines;
        std::vector<qsizetype> spaces;  // kept between lines for its capacity

        bool fits(double w) const;
        bool full() const { return visible.maxLines > 0 && lines.size() >= visible.maxLines; }
    };
    void breakParagraph(QStringView para, bool wrap, Breaking &b) const;
    qsizetype tooWideEnd(QStringView para, qsizetype pos, const Breaking &b, double *restWidth) const;
    qsizetype wordsEnd(QStringView para, qsizetype pos, qsizetype limit, Breaking &b, double *endWidth) const;
    qsizetype charactersEnd(QStringView para, qsizetype pos, qsizetype limit, const Breaking &b,
                            double *endWidth) const;

    struct Private;
    Private *d;
};
