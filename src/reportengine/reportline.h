// A straight line drawn along one edge of its box, with a weight in points.
#pragma once

#include "reportengine/reportobject.h"

#include <QColor>

class ReportLine : public ReportObject
{
public:
    enum class Position { Top, Bottom, Left, Right };

    Type type() const override { return Type::Line; }
    Position position() const { return m_position; }
    void setPosition(Position position) { m_position = position; }
    double weight() const { return m_weight; }  // points
    void setWeight(double points) { m_weight = points; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    // The box spans the band's width from the object's left edge (minus it) while on.
    bool followsBandWidth() const { return m_followWidth; }
    void setFollowsBandWidth(bool on) { m_followWidth = on; }
    // The box spans the band's printed height from the object's top while on.
    bool followsBandHeight() const { return m_followHeight; }
    void setFollowsBandHeight(bool on) { m_followHeight = on; }

private:
    Position m_position = Position::Top;
    double m_weight = 0.75;
    QColor m_color = Qt::black;
    bool m_followWidth = false;
    bool m_followHeight = false;
};
