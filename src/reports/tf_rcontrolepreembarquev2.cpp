// The R213 parameter form and its run.
#include "reports/tf_rcontrolepreembarquev2.h"
#include "ui_tf_rcontrolepreembarquev2.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/connection.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/query.h"
#include "framework/errordisplay.h"
#include "framework/tcf_preview7.h"
#include "printing/memorypipeline.h"
#include "printing/querypipeline.h"
#include "printing/report.h"
#include "printing/reportoutputsettings.h"
#include "reports/preembarquedados.h"
#include "reports/preembarquequeries.h"
#include "reports/relatoriojsonexport.h"
#include "reports/relatoriopdfexport.h"
#include "reports/relatoriopreembarque.h"
#include "reports/relatorioxlsxexport.h"
#include "session/sessionqueries.h"
#include "session/tglobal_library.h"

#include <QScopeGuard>
#include <QShowEvent>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

Connection *mainConnection(Connection *given)
{
    return given ? given : &globalLibrary().DBXConnection;
}

// A combo box key as a floating-point number; nothing chosen is a conversion error.
double keyToFloat(const QVariant &key, const QString &caption)
{
    bool ok = false;
    const double value = key.isNull() ? 0 : key.toDouble(&ok);
    if (!ok)
        throw ModuleError(u"Não foi possível converter o valor vazio de \"%1\" em número."_s.arg(caption));
    return value;
}

enum class FileDevice { Pdf, Archive, Json, Xlsx };

std::optional<FileDevice> fileDevice(const QString &name)
{
    static const std::pair<QString, FileDevice> devices[] = {
        {u"PDF"_s, FileDevice::Pdf}, {u"Archive"_s, FileDevice::Archive},
        {u"JSON"_s, FileDevice::Json}, {u"XLSX"_s, FileDevice::Xlsx}};
    for (const auto &[deviceName, device] : devices)
        if (name.compare(deviceName, Qt::CaseInsensitive) == 0)
            return device;
    return std::nullopt;
}

bool listHolds(ClientDataSet &list, const QString &field, double key)
{
    return list.locate(field, key);
}

} // namespace

TF_RControlePreEmbarqueV2::TF_RControlePreEmbarqueV2(QWidget *parent, Connection *connection)
    : TCF_Print_Form7(parent),
      ui(new Ui::TF_RControlePreEmbarqueV2),
      m_queries(std::make_unique<PreEmbarqueQueries>(mainConnection(connection))),
      m_dspEmpresa(std::make_unique<DataSetProvider>(m_queries->Q_Empresa())),
      m_cdsEmpresa(std::make_unique<ClientDataSet>()),
      m_dsEmpresa(new DataSource(this)),
      m_dspDestino(std::make_unique<DataSetProvider>(m_queries->Q_Destino())),
      m_cdsDestino(std::make_unique<ClientDataSet>()),
      m_dsDestino(new DataSource(this)),
      m_bdeRelatorio(std::make_unique<QueryPipeline>(m_queries->Q_Relatorio())),
      m_bdeRegistros(std::make_unique<MemoryPipeline>())
{
    ui->setupUi(this);
    setObjectName(u"F_RControlePreEmbarqueV2"_s);
    setFixedSize(508, 199);
    ui->EditPedido->setFixedHeight(21);
    ui->EditPedido->setValue(0);
    ui->lbPedido->setFixedSize(264, 13);

    m_cdsEmpresa->setObjectName(u"cds_Empresa"_s);
    m_cdsEmpresa->setProvider(m_dspEmpresa.get());
    m_dsEmpresa->setObjectName(u"ds_Empresa"_s);
    m_dsEmpresa->setDataSet(m_cdsEmpresa.get());
    m_cdsDestino->setObjectName(u"cds_Destino"_s);
    m_cdsDestino->setProvider(m_dspDestino.get());
    m_dsDestino->setObjectName(u"ds_Destino"_s);
    m_dsDestino->setDataSet(m_cdsDestino.get());
    ui->DBLookupComboBoxEmpresa->setListSource(m_cdsEmpresa.get(), u"CODIGO_EMPRESA"_s, u"RAZAO_SOCIAL"_s);
    ui->DBLookupComboBox1->setListSource(m_cdsDestino.get(), u"ID_DESTINO_ABATE"_s, u"DESCRICAO"_s);

    m_report = new RelatorioPreEmbarque(m_bdeRelatorio.get(), m_bdeRegistros.get(),
                                        [this](double product) { reopenRecords(product); }, this);
    // A run reads the plant until its pages are laid out, not while a preview is looked at.
    connect(ppRelatorio(), &Report::pagesGenerated, this, [this] { m_queries->endRun(); });
}

TF_RControlePreEmbarqueV2::~TF_RControlePreEmbarqueV2()
{
    // The report reads the pipelines, and the combo boxes the lists, up to their end.
    delete m_report;
    ui->DBLookupComboBoxEmpresa->setListSource(nullptr, {}, {});
    ui->DBLookupComboBox1->setListSource(nullptr, {}, {});
    delete ui;
}

TDBLookupComboBox *TF_RControlePreEmbarqueV2::DBLookupComboBoxEmpresa() const { return ui->DBLookupComboBoxEmpresa; }
QDateEdit *TF_RControlePreEmbarqueV2::cxDateEditData() const { return ui->cxDateEditData; }
TDBLookupComboBox *TF_RControlePreEmbarqueV2::DBLookupComboBox1() const { return ui->DBLookupComboBox1; }
TNumEdit *TF_RControlePreEmbarqueV2::EditPedido() const { return ui->EditPedido; }
QLabel *TF_RControlePreEmbarqueV2::lbPedido() const { return ui->lbPedido; }
Report *TF_RControlePreEmbarqueV2::ppRelatorio() const { return m_report->ppRelatorio(); }
RelatorioHandlers *TF_RControlePreEmbarqueV2::handlers() const { return m_report->handlers(); }

void TF_RControlePreEmbarqueV2::showEvent(QShowEvent *event)
{
    TCF_Print_Form7::showEvent(event);
    if (!event->spontaneous())
        ErrorDisplay::run(this, [this] { FormShow(this); });
}

void TF_RControlePreEmbarqueV2::openLists()
{
    if (!m_cdsEmpresa->isOpen())
        m_cdsEmpresa->open();
    if (!m_cdsDestino->isOpen())
        m_cdsDestino->open();
}

void TF_RControlePreEmbarqueV2::FormShow(QObject *Sender)
{
    Q_UNUSED(Sender);
    openLists();
    ui->DBLookupComboBoxEmpresa->setKeyValue(defaultCompany(*m_queries->connection()));
    ui->cxDateEditData->setDate(QDate::currentDate());
}

void TF_RControlePreEmbarqueV2::B_VisualizaClick(QObject *Sender)
{
    B_ImprimeClick(Sender);
}

void TF_RControlePreEmbarqueV2::reopenRecords(double product)
{
    // The records cannot change while the report is produced (the key sets are this
    // session's own), so a page's reprinted header need not run the query again; the
    // rows held in memory also let the table continue on the new page at once.
    if (m_recordsHeld && product == m_recordsProduct) {
        m_bdeRegistros->first();
        return;
    }
    const Query *reportRow = m_queries->Q_Relatorio();
    m_groupTitles.insert(RelatorioPdfExport::groupKey(reportRow->value(u"AGRUPAMENTO"_s)),
                         RelatorioPdfExport::bookmarkTitle(reportRow->value(u"CODIGO_PRODUTO"_s),
                                                           reportRow->value(u"DESCRICAO_PRODUTO"_s)));
    m_recordsHeld = false;
    m_queries->openRecords(product);
    Query *q = m_queries->Q_Registros();
    QStringList fields;
    for (int i = 0; i < q->fieldCount(); ++i)
        fields << q->fieldName(i);
    QList<QVariantList> rows;
    for (; !q->eof(); q->next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row.append(q->value(i));
        rows.append(std::move(row));
    }
    m_bdeRegistros->setRows(fields, rows);
    m_recordsProduct = product;
    m_recordsHeld = true;
}

void TF_RControlePreEmbarqueV2::endRunQuietly() noexcept
{
    try {
        m_queries->endRun();
    } catch (const ModuleError &) {
        // Rolled back: the run's error, if any, is the one to report.
    }
}

void TF_RControlePreEmbarqueV2::runStatements()
{
    m_recordsHeld = false;
    handlers()->oldTipo.clear();
    // Converted in binding order; an unchosen destination stops the run here.
    const double company = keyToFloat(ui->DBLookupComboBoxEmpresa->KeyValue(), u"Empresa"_s);
    const QDate date = ui->cxDateEditData->date();
    const double destination = keyToFloat(ui->DBLookupComboBox1->KeyValue(), u"Destino"_s);
    const double order = ui->EditPedido->Value();
    m_queries->refillKeySets(company, date, destination, order);
    m_queries->openReportRows(company, date, destination, order);
}

void TF_RControlePreEmbarqueV2::B_ImprimeClick(QObject *Sender)
{
    TCF_Print_Form7::B_ImprimeClick(Sender);
    const auto endRun = qScopeGuard([this] { endRunQuietly(); });
    runStatements();
    if (Sender == B_Visualiza()) {
        ppRelatorio()->setDeviceType(u"Screen"_s);
        auto *preview = new TCF_Preview7(this);
        CF_Preview7 = preview;
        const auto release = qScopeGuard([preview] { preview->deleteLater(); });
        preview->Execute(ppRelatorio());
    }
    if (Sender == B_Imprime()) {
        setStatusText({});
        ppRelatorio()->setDeviceType(u"Printer"_s);
        ppRelatorio()->print();
        setStatusText(ppRelatorio()->printOutcome().notice);
    }
}

void TF_RControlePreEmbarqueV2::takeParameters(double company, const QDate &date, double destination, double order)
{
    openLists();
    if (!listHolds(*m_cdsEmpresa, u"CODIGO_EMPRESA"_s, company))
        throw ModuleError(u"A empresa %1 não existe ou não é permitida ao usuário."_s.arg(company, 0, 'f', 0));
    if (!listHolds(*m_cdsDestino, u"ID_DESTINO_ABATE"_s, destination))
        throw ModuleError(u"O destino %1 não existe ou não é um destino de exportação."_s.arg(destination, 0, 'f', 0));
    ui->DBLookupComboBoxEmpresa->setKeyValue(company);
    ui->cxDateEditData->setDate(date);
    ui->DBLookupComboBox1->setKeyValue(destination);
    ui->EditPedido->setValue(order);
}

PrintOutcome TF_RControlePreEmbarqueV2::printReport(double company, const QDate &date, double destination,
                                                    double order, const PrintRequest &request)
{
    takeParameters(company, date, destination, order);
    const auto endRun = qScopeGuard([this] { endRunQuietly(); });
    m_lastRun = {};
    runStatements();
    m_lastRun.empty = m_queries->Q_Relatorio()->eof();
    Report *report = ppRelatorio();
    report->setDeviceType(u"Printer"_s);
    report->printRequest() = request;
    const bool dialog = std::exchange(report->output().showPrintDialog, false);
    const auto restore = qScopeGuard([report, dialog] { report->output().showPrintDialog = dialog; });
    report->printToDevices();
    m_lastRun.pages = report->pages() ? report->pages()->pageCount() : 0;
    return report->printOutcome();
}

void TF_RControlePreEmbarqueV2::writeReport(double company, const QDate &date, double destination, double order,
                                            const QString &deviceType, const QString &fileName)
{
    const std::optional<FileDevice> device = fileDevice(deviceType);
    if (!device)
        throw ModuleError(u"Dispositivo de saída desconhecido: \"%1\" (use PDF, Archive, JSON ou XLSX)."_s.arg(deviceType));
    if (fileName.isEmpty())
        throw ModuleError(u"Informe o arquivo de saída do relatório."_s);
    takeParameters(company, date, destination, order);
    const auto endRun = qScopeGuard([this] { endRunQuietly(); });
    m_lastRun = {};
    runStatements();
    m_lastRun.empty = m_queries->Q_Relatorio()->eof();
    const QString path = ReportOutputSettings::resolvePath(fileName);
    Report *report = ppRelatorio();
    switch (*device) {
    case FileDevice::Pdf: {
        m_groupTitles.clear();
        report->setDeviceType(u"PDF"_s);
        report->output().textFileName = fileName;
        const PageModelPtr pages = report->generate();
        m_lastRun.pages = pages->pageCount();
        RelatorioPdfExport::write(*pages, windowTitle(), m_groupTitles, path);
        break;
    }
    case FileDevice::Archive:
        report->setDeviceType(u"Archive"_s);
        report->output().archiveFileName = fileName;
        report->printToDevices();
        m_lastRun.pages = report->pages() ? report->pages()->pageCount() : 0;
        break;
    case FileDevice::Json:
        RelatorioJsonExport::write(PreEmbarqueDados::read(*m_queries, company, date, destination, order), path);
        break;
    case FileDevice::Xlsx:
        RelatorioXlsxExport::write(PreEmbarqueDados::read(*m_queries, company, date, destination, order), path);
        break;
    }
}
