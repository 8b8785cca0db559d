// Joins line segments that continue each other while a page is built, so a table's column
// rule is one line per page instead of one per row, and the page draws exactly as before.
#pragma once

#include "reportengine/pagemodel.h"

#include <vector>

class LineMerger
{
public:
    // Forgets every line: a new page begins.
    void reset();

    // `line` is about to become item `item` of `items`. When it continues an earlier line
    // (same pen, same x for vertical or y for horizontal lines, touching or overlapping
    // it, running the same way) and nothing drawn since lies where it would move in the
    // drawing order, that line is extended in `items` and true returned; otherwise false,
    // and the caller appends it. `halfPen` is half the pen's width, in mm.
    bool merge(QList<Primitive> &items, const Primitive &line, double halfPen, int item);

    // Something other than a line was appended, inking `ink` (mm): later segments must not
    // be joined into an earlier line where they would then be drawn under it.
    void drawn(const QRectF &ink);

private:
    struct OpenLine
    {
        int item;
        bool vertical;
        float across;        // x of a vertical line, y of a horizontal one
        quint16 style;
        double halfPen;
        double start;        // along the line: y of a vertical, x of a horizontal one
        double blockedUntil;  // along the line: a continuation must start at or after this
    };
    void note(const QRectF &ink, const OpenLine *except);

    std::vector<OpenLine> m_open;
};
