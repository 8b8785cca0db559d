// Replays a page of a page model through QPainter: the one drawing routine every device
// (screen, printer, PDF, image) shares.
#pragma once

#include "reportengine/pagemodel.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPointF>
#include <QRgb>
#include <vector>

class QPainter;
class QPaintDevice;

class PageRenderer
{
public:
    // Draws pages of `pages` with `pixelsPerMm` device pixels per millimetre. With
    // `shapeOnce` each text is shaped once for the device and drawn from then on as glyphs,
    // so a renderer that draws many pages (a PDF, a print job) shapes a recurring text only
    // once; the pixels are the same either way.
    PageRenderer(const PageModel &pages, double pixelsPerMm, bool shapeOnce = true);
    ~PageRenderer();

    // Draws page `index` with its top-left corner at `origin` (device pixels).
    void render(QPainter &painter, int index, QPointF origin = QPointF());

    // One page, with a renderer of its own that draws each text straight away.
    static void render(QPainter &painter, const PageModel &pages, int index, double pixelsPerMm,
                       QPointF origin = QPointF());

private:
    // What one page's drawing keeps between primitives, so the painter's font and pen
    // change only when they must.
    struct DrawState
    {
        QPointF origin;
        double minPen = 0;
        int currentFont = -1;
        QRgb currentColor = 0;
        bool penIsText = false;
    };
    QPointF toDevice(const DrawState &state, double x, double y) const;
    void drawText(QPainter &painter, const PageData &page, const Primitive &p, DrawState &state);
    // One line of a text, at its baseline's start.
    void drawTextLine(QPainter &painter, int font, QPointF at, QStringView text, DrawState &state);
    // A line primitive.
    void drawLine(QPainter &painter, const Primitive &p, DrawState &state) const;
    void drawRect(QPainter &painter, const Primitive &p, DrawState &state) const;
    // The glyphs of `text` in font `font` on the painter's device, shaped on first use.
    const QList<QGlyphRun> &glyphs(QPaintDevice *device, int font, QStringView text);
    void useDevice(QPaintDevice *device);

    const PageModel &m_pages;
    double m_pixelsPerMm;
    bool m_shapeOnce;
    double m_dpi = 0;  // of the device the fonts and glyphs are for
    std::vector<QFont> m_fonts;
    std::vector<QHash<QString, QList<QGlyphRun>>> m_glyphs;  // per font
    qsizetype m_cached = 0;
};
