// A sub-report placed in a detail band: runs a child report over its own pipeline, one
// fixed-height detail band per row, continuing across pages; the band grows to hold it.
#pragma once

#include "reportengine/reportobject.h"

#include <functional>
#include <memory>

class Report;

class ReportSubReport : public ReportObject
{
public:
    ReportSubReport();
    ~ReportSubReport() override;
    Type type() const override { return Type::SubReport; }

    // The child report: set its pipeline and fill its detail band.
    Report *childReport() const { return m_child.get(); }

    // Adds an outline node each time it prints, titled with what `title` returns then,
    // or with the sub-report's name when that is not set or empty.
    bool outlineNode() const { return m_outline; }
    void setOutlineNode(bool on) { m_outline = on; }
    QString outlineTitle() const { return m_title ? m_title() : QString(); }
    void setOutlineTitle(std::function<QString()> title) { m_title = std::move(title); }

private:
    std::unique_ptr<Report> m_child;
    bool m_outline = true;
    std::function<QString()> m_title;
};
