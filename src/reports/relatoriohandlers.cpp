// Band handlers of the R213 report.
#include "reports/relatoriohandlers.h"

#include "common/moduleerror.h"
#include "printing/reportband.h"
#include "printing/reportdbtext.h"
#include "printing/reportline.h"
#include "printing/reportpipeline.h"
#include "printing/reporttext.h"

using namespace Qt::StringLiterals;

// Connects the four band signals of the layout's report. The layout's pointers must belong to the
// report being run, and the reopen callback is called once for each product.
RelatorioHandlers::RelatorioHandlers(const RelatorioLayout &layout, ReportPipeline *relatorio, ReopenRecords reopen,
                                     QObject *parent)
    : QObject(parent), m_layout(layout), m_relatorio(relatorio), m_reopen(std::move(reopen))
{
    connect(layout.ppHeaderBand1, &ReportBand::beforePrint, this, &RelatorioHandlers::ppHeaderBand1BeforePrint);
    connect(layout.ppGroupHeaderBand1, &ReportBand::beforePrint, this,
            &RelatorioHandlers::ppGroupHeaderBand1BeforePrint);
    connect(layout.ppDetailBand2, &ReportBand::beforePrint, this, &RelatorioHandlers::ppDetailBand2BeforePrint);
    connect(layout.ppDetailBand2, &ReportBand::afterPrint, this, &RelatorioHandlers::ppDetailBand2AfterPrint);
}

void RelatorioHandlers::ppHeaderBand1BeforePrint()
{
    // Runs before every page header print. It joins the fixed prefix with titulo_relatorio from
    // the current row.
    m_layout.ppLabel7->setCaption(QString::fromUtf16(RelatorioLayout::TitlePrefix)
                                  + m_relatorio->value(u"titulo_relatorio"_s).toString());
}

void RelatorioHandlers::ppGroupHeaderBand1BeforePrint()
{
    const QVariant product = m_relatorio->value(u"sequencial_produto"_s);
    bool ok = false;
    const double value = product.toDouble(&ok);
    if (!ok)
        throw ModuleError(u"O produto do relatório não tem um código numérico (\"%1\")."_s.arg(product.toString()));
    // The records are reopened before the group header prints, so the sub-report under it reads
    // this product's records.
    m_reopen(value);
}

void RelatorioHandlers::ppDetailBand2BeforePrint()
{
    // Each row's type text is compared with the one printed last. For rows of types A, A, B, the
    // second A hides its type and gets the short separator, while B shows its type with the full
    // one.
    newTipo = m_layout.ppDBText14->text();
    ReportLine *separator = m_layout.ppLine2;
    // The layout made the separator follow the band's width. Turning that off lets the left and
    // width set below take effect.
    separator->setFollowsBandWidth(false);
    // A row of another type cuts the previous row's two-line type text at its edge.
    m_layout.ppDetailBand2->setCutsSpill(newTipo != oldTipo);
    if (newTipo != oldTipo) {
        m_layout.ppDBText14->setVisible(true);
        // The full separator spans from 0 to 283.03 mm, across all columns.
        separator->setLeft(ReportObject::fromInches(RelatorioLayout::SeparatorFullLeftIn));
        separator->setWidth(ReportObject::fromInches(RelatorioLayout::SeparatorFullWidthIn));
    } else {
        m_layout.ppDBText14->setVisible(false);
        // The short separator starts at 58.08 mm and leaves the merged type column without a line.
        separator->setLeft(ReportObject::fromInches(RelatorioLayout::SeparatorShortLeftIn));
        separator->setWidth(ReportObject::fromInches(RelatorioLayout::SeparatorShortWidthIn));
    }
}

void RelatorioHandlers::ppDetailBand2AfterPrint()
{
    // This records the text just printed, which the next row's beforePrint compares against.
    oldTipo = m_layout.ppDBText14->text();
}
