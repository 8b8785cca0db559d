// Font settings of text objects.
#include "reportengine/reporttext.h"

void ReportText::setFont(const QString &family, double points, bool bold, bool italic)
{
    m_family = family;
    m_size = points;
    m_bold = bold;
    m_italic = italic;
}
