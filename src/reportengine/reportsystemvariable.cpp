// Texts of the system variables.
#include "reportengine/reportsystemvariable.h"

#include "common/formatsettings.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// These are exactly the kinds whose text in textFor uses `count`; PageNo needs only the page.
bool ReportSystemVariable::needsPageCount() const
{
    return m_kind == Kind::PageCount || m_kind == Kind::PageNoDesc || m_kind == Kind::PageSet;
}

QString ReportSystemVariable::textFor(int page, int count, const QDateTime &printTime) const
{
    const FormatSettings &fs = FormatSettings::current();
    // A count of 0 or less shows as "?". With page 3, PageSet gives "3/?" for count 0 and "3/12"
    // for count 12.
    const QString total = count > 0 ? QString::number(count) : u"?"_s;
    switch (m_kind) {
    case Kind::PrintDateTime:
        // An empty display format falls back to the current FormatSettings' short date pattern
        // followed by the time.
        return formatDateTime(m_format.isEmpty() ? fs.shortDateFormat + u" hh:nn:ss"_s : m_format, printTime, fs);
    case Kind::PrintDate:
        return formatDateTime(m_format.isEmpty() ? fs.shortDateFormat : m_format, printTime, fs);
    case Kind::PrintTime:
        return formatDateTime(m_format.isEmpty() ? u"hh:nn:ss"_s : m_format, printTime, fs);
    case Kind::PageNo:
        return QString::number(page);
    case Kind::PageCount:
        return total;
    case Kind::PageNoDesc:
        return u"Página %1 de %2"_s.arg(page).arg(total);
    case Kind::PageSet:
        return u"%1/%2"_s.arg(page).arg(total);
    }
    // Reached only for a kind outside the enumerators, such as one cast from an integer.
    return {};
}

QString ReportSystemVariable::text() const
{
    switch (m_kind) {
    case Kind::PrintDateTime:
    case Kind::PrintDate:
    case Kind::PrintTime:
        // Page and count 0 do no harm here, since these kinds read neither. The page kinds return
        // empty because no page is known yet.
        return textFor(0, 0, QDateTime::currentDateTime());
    default:
        return {};
    }
}
