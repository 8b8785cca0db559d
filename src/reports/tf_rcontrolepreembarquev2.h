// The parameter form of report R213 (pre-shipment control): company, shipping date,
// destination and order; each preview or print refills the key sets, reopens the report
// rows and produces the report on the screen, the printer or a file.
#pragma once

#include "framework/tcf_print_form7.h"
#include "printing/printerdevice.h"

#include <QDate>
#include <QHash>
#include <memory>

class ClientDataSet;
class Connection;
class DataSetProvider;
class DataSource;
class MemoryPipeline;
class PreEmbarqueQueries;
class QDateEdit;
class QLabel;
class QueryPipeline;
class RelatorioHandlers;
class RelatorioPreEmbarque;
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

    ClientDataSet *cds_Empresa() const { return m_cdsEmpresa.get(); }
    ClientDataSet *cds_Destino() const { return m_cdsDestino.get(); }
    PreEmbarqueQueries *queries() const { return m_queries.get(); }
    Report *ppRelatorio() const;
    // The band handlers with newTipo and oldTipo.
    RelatorioHandlers *handlers() const;

    // Output without a window: loads the lists as a show does, takes the four values,
    // and writes the report to `fileName` through `deviceType`: "PDF" (with a bookmark
    // per product), "Archive", or the run's data as "JSON" or "XLSX" (any letter case).
    // A company or destination that the lists do not hold is a ModuleError before any
    // statement runs; so is a device that writes no file.
    void writeReport(double company, const QDate &date, double destination, double order,
                     const QString &deviceType, const QString &fileName);

    // Printing without a window: the same run as the print button, then the printer
    // device without its dialog, on `request`'s queue (empty: the default one), pages and
    // copies. Refuses what the lists do not hold as writeReport does; a refused or lost
    // job is a ModuleError with the print system's words. Returns where the report went.
    PrintOutcome printReport(double company, const QDate &date, double destination, double order,
                             const PrintRequest &request);

    // What the last writeReport or printReport produced: whether its selection matched
    // no report row (the report is then one blank page), and the pages laid out (0 for
    // the data files).
    struct RunSummary
    {
        bool empty = false;
        int pages = 0;
    };
    RunSummary lastRun() const { return m_lastRun; }

public Q_SLOTS:
    void FormShow(QObject *Sender);
    // Serves both B_Visualiza and B_Imprime; Sender tells which was pressed.
    void B_ImprimeClick(QObject *Sender) override;
    void B_VisualizaClick(QObject *Sender) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openLists();
    // Loads the lists and puts the four values in the controls, as a person would; a
    // company or destination the lists do not hold is a ModuleError.
    void takeParameters(double company, const QDate &date, double destination, double order);
    // The statements of one run: key sets, then the report rows, for the form's values.
    void runStatements();
    // Ends the run's read snapshot without throwing (from scope guards).
    void endRunQuietly() noexcept;
    // Reopens Q_Registros for `product` and holds its rows for BDE_Registros; a reprinted
    // group header of the same product in the same run rewinds them instead.
    void reopenRecords(double product);

    Ui::TF_RControlePreEmbarqueV2 *ui;
    std::unique_ptr<PreEmbarqueQueries> m_queries;
    std::unique_ptr<DataSetProvider> m_dspEmpresa;
    std::unique_ptr<ClientDataSet> m_cdsEmpresa;
    DataSource *m_dsEmpresa;
    std::unique_ptr<DataSetProvider> m_dspDestino;
    std::unique_ptr<ClientDataSet> m_cdsDestino;
    DataSource *m_dsDestino;
    std::unique_ptr<QueryPipeline> m_bdeRelatorio;
    std::unique_ptr<MemoryPipeline> m_bdeRegistros;
    // Bookmark titles of the product groups laid out, by the groups' outline titles.
    QHash<QString, QString> m_groupTitles;
    double m_recordsProduct = 0;
    bool m_recordsHeld = false;
    RunSummary m_lastRun;
    RelatorioPreEmbarque *m_report;
};
