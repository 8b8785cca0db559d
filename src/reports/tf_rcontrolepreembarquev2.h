// The parameter form of report R213 (pre-shipment control): company, shipping date,
// destination and order; each preview or print is one run of ReportRun for
// the values the controls hold, on the screen or the printer.
#pragma once

#include "framework/tcf_print_form7.h"
#include "reports/shippingselection.h"

#include <memory>

class ClientDataSet;
class Connection;
class ReportQueries;
class QDateEdit;
class QLabel;
class ReportBandHandlers;
class ReportRun;
class Report;
class TDBLookupComboBox;
class TNumEdit;

namespace Ui {
class TF_RControlePreEmbarqueV2;
}

class TF_RControlePreEmbarqueV2 : public TCF_Print_Form7
{
    Q_OBJECT

public:
    // Every query runs on `connection`; null means the global data module's main one.
    explicit TF_RControlePreEmbarqueV2(QWidget *parent = nullptr, Connection *connection = nullptr);
    ~TF_RControlePreEmbarqueV2() override;

    TDBLookupComboBox *DBLookupComboBoxEmpresa() const;
    QDateEdit *cxDateEditData() const;
    TDBLookupComboBox *DBLookupComboBox1() const;
    TNumEdit *EditPedido() const;
    QLabel *lbPedido() const;

    ClientDataSet *cds_Empresa() const;
    ClientDataSet *cds_Destino() const;
    ReportQueries *queries() const;
    Report *ppRelatorio() const;
    // The band handlers with newTipo and oldTipo.
    ReportBandHandlers *handlers() const;
    // The run the buttons drive.
    ReportRun *run() const { return m_run.get(); }

    // What the controls select, read in binding order: an unchosen company or
    // destination is a ModuleError naming the field.
    ShippingSelection selection() const;

public Q_SLOTS:
    void FormShow(QObject *Sender);
    // Serves both B_Visualiza and B_Imprime; Sender tells which was pressed.
    void B_ImprimeClick(QObject *Sender) override;
    void B_VisualizaClick(QObject *Sender) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The statements of one run for the values the controls hold.
    void runStatements();

    Ui::TF_RControlePreEmbarqueV2 *ui;
    std::unique_ptr<ReportRun> m_run;
};
