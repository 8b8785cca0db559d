// Device-independent text measuring and line breaking, in millimetres. Every device then
// draws the same lines at the same places.
#pragma once

#include "printing/pagemodel.h"

#include <QHash>
#include <QList>
#include <QString>

class TextMeasurer
{
public:
    TextMeasurer();
    ~TextMeasurer();

    // Fills in ascent and line height of `font` (mm).
    void completeMetrics(FontSpec &font) const;
    // Advance width of `text` in `font`, mm.
    double width(const FontSpec &font, QStringView text) const;

    // Breaks `text` into lines that fit `width` mm: at CR, LF or CRLF always; with
    // `wrap` at spaces, and inside a word wider than the box between characters.
    QList<QStringView> breakLines(const FontSpec &font, QStringView text, double width, bool wrap) const;

private:
    struct Private;
    Private *d;
};
