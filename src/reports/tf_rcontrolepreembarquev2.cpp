// The R213 parameter form: its controls, and the buttons that drive the run.
#include "reports/tf_rcontrolepreembarquev2.h"
#include "ui_tf_rcontrolepreembarquev2.h"

#include "common/moduleerror.h"
#include "framework/errordisplay.h"
#include "framework/tcf_preview7.h"
#include "reportengine/report.h"
#include "reportengine/reportrunner.h"
#include "reports/reportqueries.h"
#include "reports/reportrun.h"
#include "session/sessionqueries.h"

#include <QScopeGuard>
#include <QShowEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A combo box key as a floating-point number; nothing chosen is a conversion error.
double keyToFloat(const QVariant &key, const QString &caption)
{
    bool ok = false;
    // A null key leaves ok false, so an unchosen combo box throws instead of being read as 0.
    const double value = key.isNull() ? 0 : key.toDouble(&ok);
    if (!ok)
        throw ModuleError(u"Não foi possível converter o valor vazio de \"%1\" em número."_s.arg(caption));
    return value;
}

} // namespace

// m_run is built in the initializer list so its datasets exist when the combo boxes are bound to
// them below; the lists have rows only after FormShow opens them.
TF_RControlePreEmbarqueV2::TF_RControlePreEmbarqueV2(QWidget *parent, Connection *connection)
    : TCF_Print_Form7(parent),
      ui(new Ui::TF_RControlePreEmbarqueV2),
      m_run(std::make_unique<ReportRun>(connection))
{
    ui->setupUi(this);
    setObjectName(u"F_RControlePreEmbarqueV2"_s);
    setFixedSize(508, 199);
    ui->EditPedido->setFixedHeight(21);
    // 0 means every order (ShippingSelection::everyOrder), so an untouched field selects all
    // orders.
    ui->EditPedido->setValue(0);
    ui->lbPedido->setFixedSize(264, 13);
    ui->DBLookupComboBoxEmpresa->setListSource(m_run->cds_Empresa(), u"CODIGO_EMPRESA"_s, u"RAZAO_SOCIAL"_s);
    ui->DBLookupComboBox1->setListSource(m_run->cds_Destino(), u"ID_DESTINO_ABATE"_s, u"DESCRICAO"_s);
}

TF_RControlePreEmbarqueV2::~TF_RControlePreEmbarqueV2()
{
    // The combo boxes read the run's lists up to their end.
    ui->DBLookupComboBoxEmpresa->setListSource(nullptr, {}, {});
    ui->DBLookupComboBox1->setListSource(nullptr, {}, {});
    // Deleting ui frees only the uic pointer struct. The widgets are children of the form and are
    // destroyed by the base destructor, after m_run is already gone.
    delete ui;
}

TDBLookupComboBox *TF_RControlePreEmbarqueV2::DBLookupComboBoxEmpresa() const { return ui->DBLookupComboBoxEmpresa; }
QDateEdit *TF_RControlePreEmbarqueV2::cxDateEditData() const { return ui->cxDateEditData; }
TDBLookupComboBox *TF_RControlePreEmbarqueV2::DBLookupComboBox1() const { return ui->DBLookupComboBox1; }
TNumEdit *TF_RControlePreEmbarqueV2::EditPedido() const { return ui->EditPedido; }
QLabel *TF_RControlePreEmbarqueV2::lbPedido() const { return ui->lbPedido; }
// These forward to m_run, which owns the datasets, queries, report and handlers; the form only
// lends them out.
ClientDataSet *TF_RControlePreEmbarqueV2::cds_Empresa() const { return m_run->cds_Empresa(); }
ClientDataSet *TF_RControlePreEmbarqueV2::cds_Destino() const { return m_run->cds_Destino(); }
ReportQueries *TF_RControlePreEmbarqueV2::queries() const { return m_run->queries(); }
Report *TF_RControlePreEmbarqueV2::ppRelatorio() const { return m_run->ppRelatorio(); }
ReportBandHandlers *TF_RControlePreEmbarqueV2::handlers() const { return m_run->handlers(); }

void TF_RControlePreEmbarqueV2::showEvent(QShowEvent *event)
{
    TCF_Print_Form7::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window. They
    // skip FormShow, so the lists and defaults are set only when the program shows the form.
    if (!event->spontaneous())
        ErrorDisplay::run(this, [this] { FormShow(this); });
}

void TF_RControlePreEmbarqueV2::FormShow(QObject *Sender)
{
    Q_UNUSED(Sender);
    m_run->openLists();
    // The company defaults to the session's company, and the date defaults to today.
    ui->DBLookupComboBoxEmpresa->setKeyValue(defaultCompany(*m_run->queries()->connection()));
    ui->cxDateEditData->setDate(QDate::currentDate());
}

void TF_RControlePreEmbarqueV2::B_VisualizaClick(QObject *Sender)
{
    // Passing the same Sender lets B_ImprimeClick pick the screen branch.
    B_ImprimeClick(Sender);
}

void TF_RControlePreEmbarqueV2::runStatements()
{
    m_run->runStatements(selection());
}

void TF_RControlePreEmbarqueV2::B_ImprimeClick(QObject *Sender)
{
    TCF_Print_Form7::B_ImprimeClick(Sender);
    // The guard ends the run on every way out, including a ModuleError thrown by runStatements or
    // the preview.
    const auto endRun = qScopeGuard([this] { m_run->endQuietly(); });
    runStatements();
    if (Sender == B_Visualiza()) {
        ppRelatorio()->setDeviceType(u"Screen"_s);
        auto *preview = new TCF_Preview7(this);
        CF_Preview7 = preview;
        // The preview is kept in CF_Preview7 while Execute runs, then queued for deletion however
        // Execute ends.
        const auto release = qScopeGuard([preview] { preview->deleteLater(); });
        preview->Execute(ppRelatorio());
    }
    if (Sender == B_Imprime()) {
        // The old notice is cleared first, so a failed print leaves no stale status; a new one is
        // set only when runWithProgress reports success.
        setStatusText({});
        ppRelatorio()->setDeviceType(u"Printer"_s);
        if (runWithProgress([this] { m_run->runner()->print(); }))
            setStatusText(m_run->runner()->printOutcome().notice);
    }
}

ShippingSelection TF_RControlePreEmbarqueV2::selection() const
{
    ShippingSelection s;
    // The company is read before the destination, so with both unchosen the error names "Empresa".
    s.company = keyToFloat(ui->DBLookupComboBoxEmpresa->KeyValue(), u"Empresa"_s);
    s.date = ui->cxDateEditData->date();
    s.destination = keyToFloat(ui->DBLookupComboBox1->KeyValue(), u"Destino"_s);
    s.order = ui->EditPedido->Value();
    return s;
}
