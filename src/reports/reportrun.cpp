// The R213 run without widgets.
#include "reports/reportrun.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/connection.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/query.h"
#include "reportengine/checkedsavefile.h"
#include "reportengine/memorypipeline.h"
#include "reportengine/querypipeline.h"
#include "reportengine/report.h"
#include "reportengine/reportoutputsettings.h"
#include "reportengine/reportrunner.h"
#include "reports/preshipmentreport.h"
#include "reports/reportdata.h"
#include "reports/reportjsonexport.h"
#include "reports/reportpdfexport.h"
#include "reports/reportqueries.h"
#include "reports/reportxlsxexport.h"
#include "reports/shippingselection.h"
#include "session/tglobal_library.h"

#include <QScopeGuard>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

Connection *mainConnection(Connection *given)
{
    // Null falls back to the global library's DBXConnection.
    return given ? given : &globalLibrary().DBXConnection;
}

enum class FileDevice { Pdf, Archive, Json, Xlsx };

std::optional<FileDevice> fileDevice(const QString &name)
{
    // Names match without letter case, so "pdf" and "Pdf" both pick Pdf. An unknown name gives
    // nullopt, which writeReport refuses.
    static const std::pair<QString, FileDevice> devices[] = {
        {u"PDF"_s, FileDevice::Pdf}, {u"Archive"_s, FileDevice::Archive},
        {u"JSON"_s, FileDevice::Json}, {u"XLSX"_s, FileDevice::Xlsx}};
    for (const auto &[deviceName, device] : devices)
        if (name.compare(deviceName, Qt::CaseInsensitive) == 0)
            return device;
    return std::nullopt;
}

// Refuses an output that is the embedded plant file the session reads, or one of its
// journal files: replacing it would destroy the plant's data under the open session.
void refusePlantFile(const Connection &connection, const QString &output)
{
    // Only the embedded SQLite engine has a plant file on disk that an output could overwrite.
    if (connection.engine() != Connection::Engine::Sqlite)
        return;
    const QString plant = Connection::embeddedPath(connection.database());
    // The empty suffix checks the database file itself; the others check its WAL, shared-memory
    // and rollback-journal files.
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s})
        if (const QString file = plant + suffix; CheckedSaveFile::sameFile(output, file))
            throw ModuleError(u"O arquivo de saída \"%1\" é o banco de dados da planta aberto nesta sessão%2: "
                              u"informe outro arquivo."_s.arg(output, file == output ? QString() : u" ("_s + file + u')'));
}

} // namespace

ReportRun::ReportRun(Connection *connection)
    : m_queries(std::make_unique<ReportQueries>(mainConnection(connection))),
      m_dspEmpresa(std::make_unique<DataSetProvider>(m_queries->Q_Empresa())),
      m_cdsEmpresa(std::make_unique<ClientDataSet>()),
      m_dsEmpresa(std::make_unique<DataSource>()),
      m_dspDestino(std::make_unique<DataSetProvider>(m_queries->Q_Destino())),
      m_cdsDestino(std::make_unique<ClientDataSet>()),
      m_dsDestino(std::make_unique<DataSource>()),
      m_bdeRelatorio(std::make_unique<QueryPipeline>(m_queries->Q_Relatorio())),
      m_bdeRegistros(std::make_unique<MemoryPipeline>())
{
    // Each list is a provider over its query, a client dataset fetching through that provider, and
    // a data source over the dataset.
    m_cdsEmpresa->setObjectName(u"cds_Empresa"_s);
    m_cdsEmpresa->setProvider(m_dspEmpresa.get());
    m_dsEmpresa->setObjectName(u"ds_Empresa"_s);
    m_dsEmpresa->setDataSet(m_cdsEmpresa.get());
    m_cdsDestino->setObjectName(u"cds_Destino"_s);
    m_cdsDestino->setProvider(m_dspDestino.get());
    m_dsDestino->setObjectName(u"ds_Destino"_s);
    m_dsDestino->setDataSet(m_cdsDestino.get());

    // The report reads both pipelines and gets a callback that reopens the records of a product.
    // It is built after them because it needs both.
    m_report = std::make_unique<PreShipmentReport>(m_bdeRelatorio.get(), m_bdeRegistros.get(),
                                                   [this](double product) { reopenRecords(product); });
    // Every PDF of the run carries the report's outline: written here, or saved from the
    // preview when no printer exists.
    ppRelatorio()->printRequest().outlineTitles.root = title();
    // A run reads the plant until its pages are laid out, not while a preview is looked at.
    QObject::connect(ppRelatorio(), &Report::pagesGenerated, m_report.get(), [this] { m_queries->endRun(); });
}

ReportRun::~ReportRun() = default;

QString ReportRun::title()
{
    return u"R213 - Relatório Controle Pré Embarque"_s;
}

Report *ReportRun::ppRelatorio() const { return m_report->ppRelatorio(); }
ReportRunner *ReportRun::runner() const { return m_report->runner(); }
ReportBandHandlers *ReportRun::handlers() const { return m_report->handlers(); }

void ReportRun::openLists()
{
    if (!m_cdsEmpresa->isOpen())
        m_cdsEmpresa->open();
    if (!m_cdsDestino->isOpen())
        m_cdsDestino->open();
}

void ReportRun::checkSelection(const ShippingSelection &selection)
{
    openLists();
    if (!m_cdsEmpresa->locate(u"CODIGO_EMPRESA"_s, selection.company))
        throw ModuleError(
            u"A empresa %1 não existe ou não é permitida ao usuário."_s.arg(selection.company, 0, 'f', 0));
    if (!m_cdsDestino->locate(u"ID_DESTINO_ABATE"_s, selection.destination))
        throw ModuleError(
            u"O destino %1 não existe ou não é um destino de exportação."_s.arg(selection.destination, 0, 'f', 0));
}

void ReportRun::reopenRecords(double product)
{
    // The records cannot change while the report is produced (the key sets are this
    // session's own), so a page's reprinted header need not run the query again; the
    // rows held in memory also let the table continue on the new page at once.
    if (m_recordsHeld && product == m_recordsProduct) {
        m_bdeRegistros->first();
        return;
    }
    // The group's bookmark is titled from the report row the query is on: the row's AGRUPAMENTO
    // gives the key, and its code and description give the title.
    const Query *reportRow = m_queries->Q_Relatorio();
    ppRelatorio()->printRequest().outlineTitles.groups.insert(
        ReportPdfExport::groupKey(reportRow->value(u"AGRUPAMENTO"_s)),
        ReportPdfExport::bookmarkTitle(reportRow->value(u"CODIGO_PRODUTO"_s), reportRow->value(u"DESCRICAO_PRODUTO"_s)));
    // Cleared before the query, so an open or read that throws leaves no older product's rows
    // marked as held for the next call.
    m_recordsHeld = false;
    m_queries->openRecords(product);
    Query::Rows records = m_queries->Q_Registros()->readAll();
    m_bdeRegistros->setRows(records.fields, records.rows);
    m_recordsProduct = product;
    m_recordsHeld = true;
}

void ReportRun::endQuietly() noexcept
{
    try {
        m_queries->endRun();
    } catch (const ModuleError &) {
        // Rolled back: the run's error, if any, is the one to report.
    }
}

void ReportRun::runStatements(const ShippingSelection &selection)
{
    // Forgets the previous run's held records and the last printed record type, so this run's
    // first group reads its records and its first row prints its type.
    m_recordsHeld = false;
    handlers()->oldTipo.clear();
    m_queries->refillKeySets(selection);
    m_queries->openReportRows(selection);
}

void ReportRun::startRun(const ShippingSelection &selection)
{
    m_lastRun = {};
    runStatements(selection);
    // End-of-file right after opening means no report row matched the selection.
    m_lastRun.empty = m_queries->Q_Relatorio()->eof();
}

int ReportRun::pagesLaidOut() const
{
    // Zero when the runner has no page model yet, as before any layout.
    return runner()->pages() ? runner()->pages()->pageCount() : 0;
}

PrintOutcome ReportRun::printReport(const ShippingSelection &selection, const PrintRequest &request)
{
    // The selection is checked before the guard and before startRun, so a refused company or
    // destination runs no statement.
    checkSelection(selection);
    // From here on, every exit ends the run's snapshot, including when printing throws.
    const auto endRun = qScopeGuard([this] { endQuietly(); });
    startRun(selection);
    Report *report = ppRelatorio();
    report->setDeviceType(u"Printer"_s);
    // The outline titles gathered for this run survive replacing the print request with the
    // caller's.
    PdfOutlineTitles titles = std::move(report->printRequest().outlineTitles);
    report->printRequest() = request;
    report->printRequest().outlineTitles = std::move(titles);
    // The dialog is switched off for this print; the guard below restores the form's setting on
    // every exit.
    const bool dialog = std::exchange(report->output().showPrintDialog, false);
    const auto restore = qScopeGuard([report, dialog] { report->output().showPrintDialog = dialog; });
    runner()->printToDevices();
    m_lastRun.pages = pagesLaidOut();
    return runner()->printOutcome();
}

void ReportRun::writeReport(const ShippingSelection &selection, const QString &deviceType,
                            const QString &fileName)
{
    const std::optional<FileDevice> device = fileDevice(deviceType);
    if (!device)
        throw ModuleError(u"Dispositivo de saída desconhecido: \"%1\" (use PDF, Archive, JSON ou XLSX)."_s.arg(deviceType));
    if (fileName.isEmpty())
        throw ModuleError(u"Informe o arquivo de saída do relatório."_s);
    const QString path = ReportOutputSettings::resolvePath(fileName);
    // Checked on the resolved path before any statement runs, so an output that is the open plant
    // database is refused without touching it.
    refusePlantFile(*m_queries->connection(), path);
    checkSelection(selection);
    const auto endRun = qScopeGuard([this] { endQuietly(); });
    startRun(selection);
    Report *report = ppRelatorio();
    switch (*device) {
    case FileDevice::Pdf: {
        // Groups from an earlier run are cleared; reopenRecords adds this run's groups while
        // generate lays out each product.
        report->printRequest().outlineTitles.groups.clear();
        report->setDeviceType(u"PDF"_s);
        // The device gets the file name as given, while the PDF itself is written to the resolved
        // path below.
        report->output().textFileName = fileName;
        // generate() reports the pages laid out.
        const PageModelPtr pages = runner()->generate();
        m_lastRun.pages = pages->pageCount();
        // Written from the laid-out pages, with the bookmarks gathered during generate.
        ReportPdfExport::write(*pages, report->printRequest().outlineTitles, path);
        break;
    }
    case FileDevice::Archive:
        report->setDeviceType(u"Archive"_s);
        report->output().archiveFileName = fileName;
        runner()->printToDevices();
        m_lastRun.pages = pagesLaidOut();
        break;
    case FileDevice::Json:
        // The data exports read everything again through ReportData after startRun's statements,
        // so pages stays at 0 for them.
        ReportJsonExport::write(ReportData::read(*m_queries, selection), path);
        break;
    case FileDevice::Xlsx:
        m_lastRun.cutTexts =
            ReportXlsxExport::write(ReportData::read(*m_queries, selection), path);
        break;
    }
}
