// Band ownership of objects and its print events.
#include "reportengine/reportband.h"

#include "reportengine/reportbase.h"

#include <QMetaMethod>

// Holds the band's objects through unique pointers, with a raw list in the same order for drawing;
// adopt sets each object's back-link and name before storing it. Activity, lookup by name and
// handler detection read this state.
ReportBand::ReportBand(Kind kind, ReportBase *report) : QObject(report), m_kind(kind), m_report(report)
{
}

ReportBand::~ReportBand() = default;

bool ReportBand::isActive() const
{
    return m_visible && (m_height > 0 || !m_objects.empty());
}

ReportObject *ReportBand::object(const QString &name) const
{
    // A linear search: with duplicate names, the first object added wins.
    for (const auto &o : m_objects)
        if (o->name() == name)
            return o.get();
    return nullptr;
}

bool ReportBand::hasHandlers() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ReportBand::beforePrint))
        || isSignalConnected(QMetaMethod::fromSignal(&ReportBand::afterPrint));
}

double ReportBand::width() const
{
    return m_report->pageSetup().printableWidth();
}

void ReportBand::adopt(std::unique_ptr<ReportObject> object, const QString &name)
{
    object->m_band = this;
    object->setName(name);
    // The raw pointer is appended before the move, which empties the unique pointer.
    m_list.append(object.get());
    m_objects.push_back(std::move(object));
}
