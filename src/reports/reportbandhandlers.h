// The band handlers of ppRelatorio: the page title from the destination, the per-product
// reopening of the traceability records, and the suppression of a record-type text that
// repeats the previous printed row's, with the matching move of the row separator.
#pragma once

#include "reports/preshipmentlayout.h"

#include <QObject>
#include <QString>
#include <functional>

class ReportPipeline;

class ReportBandHandlers : public QObject
{
    Q_OBJECT
public:
    // Reopens the records of one product (the value of SEQUENCIAL_PRODUTO).
    using ReopenRecords = std::function<void(double sequencialProduto)>;

    // Connects to the bands of `layout`; `relatorio` is the report-row pipeline whose
    // current row the handlers read.
    ReportBandHandlers(const PreShipmentLayout &layout, ReportPipeline *relatorio, ReopenRecords reopen,
                       QObject *parent = nullptr);

    // Record-type text of the row about to print and of the last printed row.
    QString newTipo;
    QString oldTipo;

public Q_SLOTS:
    void ppHeaderBand1BeforePrint();
    void ppGroupHeaderBand1BeforePrint();
    void ppDetailBand2BeforePrint();
    void ppDetailBand2AfterPrint();

private:
    PreShipmentLayout m_layout;
    ReportPipeline *m_relatorio;
    ReopenRecords m_reopen;
};
