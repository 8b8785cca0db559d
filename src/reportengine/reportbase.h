// What a report's bands, groups and data texts read of the report they belong to: the page
// setup they are laid out on and the pipeline they read when they have none of their own.
#pragma once

#include "reportengine/pagesetup.h"

#include <QObject>

class ReportPipeline;

class ReportBase : public QObject
{
public:
    explicit ReportBase(QObject *parent = nullptr) : QObject(parent) {}

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }

    // The rows the detail band prints once each (not owned). No pipeline prints one detail.
    ReportPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(ReportPipeline *pipeline) { m_pipeline = pipeline; }

private:
    PageSetup m_pageSetup;
    ReportPipeline *m_pipeline = nullptr;
};
