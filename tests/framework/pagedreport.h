// A report of `pages` pages for the window tests: one group per page, "Produto N" on
// page N.
#pragma once

#include "reportengine/memorypipeline.h"
#include "reportengine/report.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportrunner.h"

#include <QList>
#include <QString>
#include <QVariant>

// Pipeline defaults to MemoryPipeline. A test may pass a subclass that overrides how it moves
// through rows.
template <typename Pipeline = MemoryPipeline>
struct BasicPagedReport
{
    Pipeline pipeline;
    Report report;
    // Declared after report, so report is already built when the runner takes it.
    ReportRunner runner{report};

    explicit BasicPagedReport(int pages)
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= pages; ++i)
            rows.append({i, QStringLiteral("Produto %1").arg(i)});
        pipeline.setRows({QStringLiteral("grupo"), QStringLiteral("texto")}, rows);
        report.setPipeline(&pipeline);
        // A new page starts on each change of grupo, and every row has its own grupo, so each row
        // starts a page.
        report.addGroup(QStringLiteral("grupo"))->setNewPage(true);
        report.detail()->setHeight(10);
        auto *text = report.detail()->add<ReportDBText>(QStringLiteral("texto"));
        text->setFieldName(QStringLiteral("texto"));
        text->setGeometry(10, 0, 120, 8);
    }
};
