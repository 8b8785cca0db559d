// A horizontal strip of a report (page header, group header or footer, detail, page
// footer) holding objects, with events before and after it prints.
#pragma once

#include "reportengine/reportobject.h"

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class ReportBase;

class ReportBand : public QObject
{
    Q_OBJECT
public:
    enum class Kind { PageHeader, GroupHeader, Detail, GroupFooter, PageFooter };

    ReportBand(Kind kind, ReportBase *report);
    ~ReportBand() override;

    Kind kind() const { return m_kind; }
    ReportBase *report() const { return m_report; }

    double height() const { return m_height; }  // mm, as designed
    void setHeight(double mm) { m_height = mm; }
    // A growing band gets taller to hold a sub-report or stretching texts.
    bool growing() const { return m_growing; }
    void setGrowing(bool on) { m_growing = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Whether this band cuts the spilling texts of the band printed right above it
    // (ReportText::spillsIntoNextBand); handlers set it before the band prints.
    bool cutsSpill() const { return m_cutsSpill; }
    void setCutsSpill(bool on) { m_cutsSpill = on; }
    // Whether the band prints at all: visible and with a height or objects.
    bool isActive() const;

    // Adds an object owned by the band and returns it for setting up.
    template <typename T>
    T *add(const QString &name = QString())
    {
        auto object = std::make_unique<T>();
        T *raw = object.get();
        adopt(std::move(object), name);
        return raw;
    }
    // In drawing order.
    const QList<ReportObject *> &objects() const { return m_list; }
    ReportObject *object(const QString &name) const;
    // Whether a handler is connected to one of the print events.
    bool hasHandlers() const;

    // Width the band offers its objects: the report's printable width, in mm.
    double width() const;

Q_SIGNALS:
    void beforePrint();
    void afterPrint();

private:
    void adopt(std::unique_ptr<ReportObject> object, const QString &name);

    Kind m_kind;
    ReportBase *m_report;
    double m_height = 0;
    bool m_growing = false;
    bool m_visible = true;
    bool m_cutsSpill = false;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
    QList<ReportObject *> m_list;
};
