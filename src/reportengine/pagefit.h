// Where a report page lands on the printer's sheet: at its own size when the sheet is the
// page's paper, otherwise scaled down (never up) and centred in the printable area, so a
// different paper never cuts the page.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPrinter;

struct PageFit
{
    double pixelsPerMm = 0;  // device pixels per millimetre of the page model
    QPointF origin;          // device pixels from the sheet's top-left corner
    double scale = 1;        // 1: the page's own size
    bool fitted = false;     // the sheet is not the page's paper

    // `page` and `sheet` in millimetres as laid out (orientation applied), `printable` the
    // area of the sheet the printer can mark, in millimetres; `dpi` the device resolution.
    static PageFit compute(QSizeF page, QSizeF sheet, QRectF printable, int dpi);
    // For the paper and printable area `printer` is set to (full-page painting).
    static PageFit forPrinter(QSizeF page, const QPrinter &printer);

    // For a status line: which paper was used and at what size; empty when not fitted.
    QString notice(QSizeF page, const QString &paperName) const;
};
