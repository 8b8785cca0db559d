// Band handlers of the R213 report.
#include "reports/reportbandhandlers.h"

#include "common/moduleerror.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportline.h"
#include "reportengine/reportpipeline.h"
#include "reportengine/reporttext.h"

using namespace Qt::StringLiterals;

// Connects the header, group header and both detail band signals of the layout's report. The
// layout's pointers must belong to the report being run, and `reopen` is called for every product.
ReportBandHandlers::ReportBandHandlers(const PreShipmentLayout &layout, ReportPipeline *relatorio, ReopenRecords reopen,
                                       QObject *parent)
    : QObject(parent), m_layout(layout), m_relatorio(relatorio), m_reopen(std::move(reopen))
{
    connect(layout.ppHeaderBand1, &ReportBand::beforePrint, this, &ReportBandHandlers::ppHeaderBand1BeforePrint);
    connect(layout.ppGroupHeaderBand1, &ReportBand::beforePrint, this,
            &ReportBandHandlers::ppGroupHeaderBand1BeforePrint);
    connect(layout.ppDetailBand2, &ReportBand::beforePrint, this, &ReportBandHandlers::ppDetailBand2BeforePrint);
    connect(layout.ppDetailBand2, &ReportBand::afterPrint, this, &ReportBandHandlers::ppDetailBand2AfterPrint);
}

void ReportBandHandlers::ppHeaderBand1BeforePrint()
{
    // Runs each time the page header is about to print. It sets the caption to the fixed prefix
    // followed by titulo_relatorio from the current row.
    m_layout.ppLabel7->setCaption(QString::fromUtf16(PreShipmentLayout::TitlePrefix)
                                  + m_relatorio->value(u"titulo_relatorio"_s).toString());
}

void ReportBandHandlers::ppGroupHeaderBand1BeforePrint()
{
    const QVariant product = m_relatorio->value(u"sequencial_produto"_s);
    bool ok = false;
    const double value = product.toDouble(&ok);
    if (!ok)
        throw ModuleError(u"O produto do relatório não tem um código numérico (\"%1\")."_s.arg(product.toString()));
    // The product's records are reopened before its group header prints, so the table under the
    // header shows this product's records.
    m_reopen(value);
}

void ReportBandHandlers::ppDetailBand2BeforePrint()
{
    // The current row's type text is compared with the text printed last. A repeated type hides
    // its text and uses the short separator, so consecutive rows of one type read as one merged
    // cell.
    newTipo = m_layout.ppDBText14->text();
    ReportLine *separator = m_layout.ppLine2;
    // The layout left the separator following the band's width. It is switched off so the explicit
    // left and width set below hold.
    separator->setFollowsBandWidth(false);
    // A row of another type cuts the previous row's two-line type text at its edge.
    m_layout.ppDetailBand2->setCutsSpill(newTipo != oldTipo);
    if (newTipo != oldTipo) {
        m_layout.ppDBText14->setVisible(true);
        // The full position runs from 0 mm to 283.03 mm. The inch constants are converted for the
        // engine.
        separator->setLeft(ReportObject::fromInches(PreShipmentLayout::SeparatorFullLeftIn));
        separator->setWidth(ReportObject::fromInches(PreShipmentLayout::SeparatorFullWidthIn));
    } else {
        m_layout.ppDBText14->setVisible(false);
        // The short position runs from 58.08 mm for 224.78 mm, skipping the merged type column.
        separator->setLeft(ReportObject::fromInches(PreShipmentLayout::SeparatorShortLeftIn));
        separator->setWidth(ReportObject::fromInches(PreShipmentLayout::SeparatorShortWidthIn));
    }
}

void ReportBandHandlers::ppDetailBand2AfterPrint()
{
    // This stores what was printed, for the next row's comparison in beforePrint.
    oldTipo = m_layout.ppDBText14->text();
}
