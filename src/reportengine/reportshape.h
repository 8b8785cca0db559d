// A rectangle with an outline and an optional fill.
#pragma once

#include "reportengine/reportobject.h"

#include <QColor>

class ReportShape : public ReportObject
{
public:
    Type type() const override { return Type::Shape; }

    // Colours and the pen width are stored as given; nothing ties a visible outline to a fill or
    // the reverse.
    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor &color) { m_pen = color; }
    double penWidth() const { return m_penWidth; }  // points; 0 = no outline
    void setPenWidth(double points) { m_penWidth = points; }
    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &color) { m_brush = color; }
    // Fill and brushColor are separate fields, so switching the fill off keeps the colour, and
    // switching it back on restores it.
    bool filled() const { return m_filled; }
    void setFilled(bool on) { m_filled = on; }

    // The same pair of flags as ReportLine's, each set on its own and off for a new shape.
    bool followsBandWidth() const { return m_followWidth; }
    void setFollowsBandWidth(bool on) { m_followWidth = on; }
    bool followsBandHeight() const { return m_followHeight; }
    void setFollowsBandHeight(bool on) { m_followHeight = on; }

private:
    // A new shape has a black outline of 0.75 points and a white fill.
    QColor m_pen = Qt::black;
    double m_penWidth = 0.75;
    QColor m_brush = Qt::white;
    bool m_filled = true;
    bool m_followWidth = false;
    bool m_followHeight = false;
};
