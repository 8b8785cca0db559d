// Paper, orientation and margins of a report, in millimetres. The paper size code, printer,
// bin and duplex are the report's settings, carried for a printer device that reads them.
#pragma once

#include <QSizeF>
#include <QString>
#include <algorithm>

struct PageSetup
{
    enum class Orientation { Portrait, Landscape };

    int paperSizeCode = 9;  // A4
    double paperWidth = 210;
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;
    QString printerName = QStringLiteral("Default");
    QString bin = QStringLiteral("Default");
    QString documentName = QStringLiteral("Report");
    bool duplex = false;

    // The page as laid out: the orientation decides which side is the longer.
    QSizeF pageSize() const
    {
        const double lo = std::min(paperWidth, paperHeight), hi = std::max(paperWidth, paperHeight);
        return orientation == Orientation::Landscape ? QSizeF(hi, lo) : QSizeF(lo, hi);
    }
    double printableWidth() const { return pageSize().width() - marginLeft - marginRight; }
    double printableHeight() const { return pageSize().height() - marginTop - marginBottom; }
};
