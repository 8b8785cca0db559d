// Device-independent text measuring and line breaking, in millimetres. Every device then
// draws the same lines at the same places.
#pragma once

#include "printing/pagemodel.h"

#include <QList>
#include <QString>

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
    // Breaks `text` into lines that fit `width` mm: at CR, LF or CRLF always; with
    // `wrap` at spaces, and inside a word wider than the box between characters.
    QList<Line> breakLines(int face, QStringView text, double width, bool wrap) const;
    // The same into `out` (cleared first), which keeps its capacity between calls.
    void breakLines(int face, QStringView text, double width, bool wrap, QList<Line> &out) const;

private:
    struct Private;
    Private *d;
};
