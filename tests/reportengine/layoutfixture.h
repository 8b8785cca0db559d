// Small reports for layout tests: a 100 x 100 mm page with 10 mm margins, a 10 mm page
// header and a 10 mm page footer, so the body runs from y 20 to y 80 mm.
#pragma once

#include "reportengine/memorypipeline.h"
#include "reportengine/report.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportrunner.h"
#include "reportengine/reportsystemvariable.h"

#include <QStringList>

struct LayoutFixture
{
    Report report;
    ReportRunner runner{report};
    MemoryPipeline rows;

    LayoutFixture()
    {
        PageSetup &ps = report.pageSetup();
        ps.paperWidth = ps.paperHeight = 100;
        ps.marginLeft = ps.marginTop = ps.marginRight = ps.marginBottom = 10;
        report.setPipeline(&rows);
        report.setPrintDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
        report.pageHeader()->setHeight(10);
        auto *title = report.pageHeader()->add<ReportLabel>(QStringLiteral("title"));
        title->setGeometry(0, 0, 40, 5);
        title->setCaption(QStringLiteral("Header"));
        report.pageFooter()->setHeight(10);
        auto *pages = report.pageFooter()->add<ReportSystemVariable>(QStringLiteral("pages"));
        pages->setKind(ReportSystemVariable::Kind::PageNoDesc);
        pages->setGeometry(40, 2, 40, 5);
        pages->setAlignment(TextAlignment::Right);
    }

    // A data text of `field` at the band's top-left, 30 x 5 mm.
    static ReportDBText *fieldText(ReportBand *band, const QString &field, double left = 0)
    {
        auto *t = band->add<ReportDBText>(field);
        t->setFieldName(field);
        t->setGeometry(left, 0, 30, 5);
        return t;
    }
};

// Texts of a page in drawing order.
inline QStringList textsOn(const PageModel &m, int page)
{
    QStringList out;
    for (const PageText &t : m.texts(page))
        out << t.text;
    return out;
}

// Top of the first text equal to `text` on the page, -1 when absent.
inline double topOf(const PageModel &m, int page, const QString &text)
{
    for (const PageText &t : m.texts(page))
        if (t.text == text)
            return t.box.y();
    return -1;
}

inline QList<QVariantList> numberedRows(const QString &prefix, int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{QString(prefix + QString::number(i))};
    return rows;
}
