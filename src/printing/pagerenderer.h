// Replays a page of a page model through QPainter: the one drawing routine every device
// (screen, printer, PDF, image) shares.
#pragma once

#include "printing/pagemodel.h"

#include <QPointF>

class QPainter;

class PageRenderer
{
public:
    // Draws page `index` with its top-left corner at `origin` (device pixels) and
    // `pixelsPerMm` device pixels per millimetre.
    static void render(QPainter &painter, const PageModel &pages, int index, double pixelsPerMm,
                       QPointF origin = QPointF());
};
