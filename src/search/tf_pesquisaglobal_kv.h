// The lookup search dialog the lookup button opens, a new one per lookup. Grid captions
// come from the double-quoted aliases of the caller's query. Two modes, chosen by the
// packet size: memory mode (-1) fetches the whole result once and filters it in memory
// as the user types, the grid sorting its rows itself; server mode fetches packets of
// that many rows as the grid scrolls and runs every search and every sort change as a
// new statement, the grid's sort columns making its ORDER BY.
//
// Header clicks: a click sorts by that column alone (again: reversed), Shift+click adds
// the column to the sort (or reverses it there), Ctrl+click takes it out. In server mode
// every sort column orders ascending, whatever the header shows.
#pragma once

#include "search/searchdatapath.h"
#include "search/searchdialogbase.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class ClientDataSet;
class DataSetModel;
class DataSetProvider;
class DataSource;
class GridRowsProxy;
class QLabel;
class QTableView;
class Query;
class SortHeaderView;

namespace GridStyles {
struct Sheet;
}

class TF_PesquisaGlobal_kv : public SearchDialogBase
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal_kv(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal_kv() override;

    // Returns the value of column `ResultField` (1-based) of the accepted row, or a null
    // QVariant on cancel. `PacketRecord` -1 is memory mode, anything else server mode.
    // After an accept the dataset is closed with no filter and keeps its statement, so it
    // can be opened again; after a cancel it stays open. Throws ModuleError on a database
    // error and when `ResultField` is not a column of the result.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, int PacketRecord, const QString &OrderField = QString());

    // The caption scan: `Campos` receives every double-quoted name of `SQL` in order of
    // first appearance, unless the captions so far (joined by line breaks) already
    // contain it as plain text; `Select` is `SQL` with each such name, quotes included,
    // removed.
    static void ScanCaptions(const QString &SQL, QStringList &Campos, QString &Select);

    // The grid's look: the shared "Default" sheet with this grid's even-row, selected-row
    // and indicator colours.
    static GridStyles::Sheet gridSheet();

    // Data path; qryPesquisa has no connection until the caller sets one.
    Query *qryPesquisa = nullptr;
    DataSetProvider *dsp = nullptr;
    ClientDataSet *cdsPesquisa = nullptr;
    DataSource *dtsPesquisa = nullptr;

    QStringList Campos;
    QString Select;
    // 1 while the search controls are offered, else 0.
    int Tag = 0;

    QWidget *Panel1 = nullptr;
    QLabel *Label1 = nullptr;  // "Campo"
    QLabel *Label2 = nullptr;  // "Operador"
    QLabel *Label3 = nullptr;  // "Procurar por"
    QWidget *cxGrid1 = nullptr;
    QTableView *cxGrid1DBTableView1 = nullptr;
    SortHeaderView *cxGrid1Header = nullptr;
    QLabel *cxGrid1Footer = nullptr;

    bool isServerMode() const;

    // Why the search text cannot filter (shown on the search text and in the footer);
    // empty when it can.
    QString searchProblem() const { return m_searchProblem; }

    void B_LocalizaClick() override;
    void cxGrid1DBTableView1DataControllerSortingChanged();
    void FormClose();

protected:
    QWidget *gridWidget() const override;
    void Word_SearchKeyDown(int key) override;
    void FormShow() override;

private:
    std::unique_ptr<SearchDataPath> m_dataPath;
    void buildSearchPanel();
    void buildGrid();
    void fillSearchColumns(int DefaultField, int DefaultOperator);
    void memorySearch();
    void serverSearch();
    void markSearchProblem(const QString &message);
    void clearSearchProblem();
    // Makes the dataset's current record the grid's current row.
    void showCurrentRecord();
    void syncCursorToGrid();
    void showColumnFilterMenu(int section);

    DataSetModel *m_model = nullptr;
    GridRowsProxy *m_rows = nullptr;
    QString m_searchProblem;
};
