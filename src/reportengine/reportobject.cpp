// Common geometry of report objects.
#include "reportengine/reportobject.h"

ReportObject::~ReportObject() = default;

// Stores the four values in millimetres from the band's top-left corner exactly as given, without
// clamping.
void ReportObject::setGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}
