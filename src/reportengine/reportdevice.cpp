// The device names, mapped to their kinds in one table.
#include "reportengine/reportdevice.h"

#include "common/moduleerror.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace {
// One row per device kind, pairing it with its spelt name; kindOf and nameOf both scan this table,
// so a kind without a row here has no name in either direction.
struct Named
{
    ReportDevice::Kind kind;
    QLatin1StringView name;
};

constexpr Named kDevices[] = {
    {ReportDevice::Kind::Screen, "Screen"_L1},
    {ReportDevice::Kind::Printer, "Printer"_L1},
    {ReportDevice::Kind::Pdf, "PDF"_L1},
    {ReportDevice::Kind::Archive, "Archive"_L1},
};
}

// Linear scan with case-insensitive comparison, so "pdf" or "Pdf" both give Kind::Pdf; a name
// matching no row throws ModuleError quoting it.
ReportDevice::Kind ReportDevice::kindOf(const QString &name)
{
    for (const Named &d : kDevices)
        if (name.compare(d.name, Qt::CaseInsensitive) == 0)
            return d.kind;
    throw ModuleError(u"Dispositivo de relatório desconhecido: \"%1\"."_s.arg(name));
}

// Gives the table's spelling, e.g. Kind::Pdf gives "PDF".
QString ReportDevice::nameOf(Kind kind)
{
    for (const Named &d : kDevices)
        if (d.kind == kind)
            return d.name;
    Q_UNREACHABLE();
    return QString();
}

ReportDevice::~ReportDevice() = default;

// By default a device receives its pages only through deliver(), once the layout is complete.
bool ReportDevice::followsLayout(const Context &) const
{
    return false;
}

void ReportDevice::follow(ProgressiveLayout &, Context &) {}
