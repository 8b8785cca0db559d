// A sub-report placed in a detail band: runs a child report over its own pipeline, one
// fixed-height detail band per row, continuing across pages; the band grows to hold it.
#pragma once

#include "printing/reportobject.h"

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

    // Adds an outline node each time it prints.
    bool outlineNode() const { return m_outline; }
    void setOutlineNode(bool on) { m_outline = on; }
    QString outlineTitle() const { return m_title; }
    void setOutlineTitle(const QString &title) { m_title = title; }

private:
    std::unique_ptr<Report> m_child;
    bool m_outline = true;
    QString m_title;
};
