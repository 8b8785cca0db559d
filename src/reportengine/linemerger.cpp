// Joining line segments while a page is built.
#include "reportengine/linemerger.h"

#include <algorithm>
#include <limits>

namespace {
// Ends closer than this touch.
constexpr double kTouch = 1e-3;  // mm
// Anti-aliasing shares a device pixel between shapes closer than a pixel: this keeps
// shapes apart on any device of 2 pixels per millimetre (51 dpi) or more.
constexpr double kMargin = 0.5;  // mm
// Older lines are hardly continued once this many others opened since.
constexpr size_t kMaxOpen = 64;
}

// Joining a segment moves it back in the drawing order, to where the line it continues is
// drawn. That is invisible unless something drawn in between covers the place the segment
// takes, so everything drawn since a line bounds where its continuations may start.

void LineMerger::reset()
{
    m_open.clear();
}

void LineMerger::note(const QRectF &ink, const OpenLine *except)
{
    for (OpenLine &o : m_open) {
        if (&o == except)
            continue;
        const double reach = o.halfPen + kMargin;
        const double lo = o.vertical ? ink.left() : ink.top();
        const double hi = o.vertical ? ink.right() : ink.bottom();
        if (hi <= o.across - reach || lo >= o.across + reach)
            continue;
        const double end = (o.vertical ? ink.bottom() : ink.right()) + kMargin;
        if (end > o.start)
            o.blockedUntil = std::max(o.blockedUntil, end);
    }
}

void LineMerger::drawn(const QRectF &ink)
{
    note(ink, nullptr);
}

bool LineMerger::merge(QList<Primitive> &items, const Primitive &line, double halfPen, int item)
{
    const bool vertical = line.w == 0 && line.h > 0;
    const bool horizontal = line.h == 0 && line.w > 0;
    const QRectF ink = QRectF(line.x, line.y, line.w, line.h).normalized().adjusted(-halfPen, vertical ? 0 : -halfPen,
                                                                                      halfPen, vertical ? 0 : halfPen);
    if (!vertical && !horizontal) {
        note(ink, nullptr);
        return false;
    }
    const float across = vertical ? line.x : line.y;
    const double start = vertical ? line.y : line.x;
    const double end = start + (vertical ? line.h : line.w);
    auto open = std::find_if(m_open.begin(), m_open.end(), [&](const OpenLine &o) {
        return o.vertical == vertical && o.across == across && o.style == line.style;
    });
    if (open != m_open.end()) {
        Primitive &earlier = items[open->item];
        const double earlierEnd = vertical ? double(earlier.y) + earlier.h : double(earlier.x) + earlier.w;
        if (start >= open->start && start <= earlierEnd + kTouch && start >= open->blockedUntil) {
            if (end > earlierEnd) {
                if (vertical)
                    earlier.h = float(end - open->start);
                else
                    earlier.w = float(end - open->start);
            }
            // The segment now comes before lines opened after its own, and later
            // segments of those must stay clear of it.
            note(ink, &*open);
            return true;
        }
    }
    note(ink, nullptr);
    const OpenLine fresh{item, vertical, across, line.style, halfPen, start, -std::numeric_limits<double>::infinity()};
    if (open != m_open.end()) {
        *open = fresh;
    } else {
        if (m_open.size() >= kMaxOpen)
            m_open.erase(m_open.begin());
        m_open.push_back(fresh);
    }
    return false;
}
