// The module's multi-select search dialog: any query's rows in a grid of eleven fixed
// positions, narrowed by a word search and by an active-flag strip, returning the texts
// of one column of the rows the user ticks (or of the one row accepted). One instance
// lives from start-up to LibExit; the search text stays from one call to the next.
#pragma once

#include "search/searchdatapath.h"
#include "search/searchdialogbase.h"
#include "search/tparametrospesquisa.h"

#include <QStringList>
#include <optional>
#include <memory>

class ClientDataSet;
class DataSetProvider;
class DataSource;
class FixedColumnsGrid;
class QCheckBox;
class QFrame;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class Query;

class TF_PesquisaGlobal7Report : public SearchDialogBase
{
    Q_OBJECT

public:
    // Grid positions: 0 the selection check box, 1 to 9 data, 10 the hidden active flag.
    static constexpr int GridPositions = 11;
    static constexpr int FlagPosition = 10;

    explicit TF_PesquisaGlobal7Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    // Runs parametrosPesquisa.Sql on the main connection and shows its rows modally.
    // Returns, when the user accepts: in multi-select mode the texts of the ticked rows in
    // the result's own order (the only row when there is one; an empty list when several
    // rows and none ticked), otherwise the text of the current row; the column is the
    // dialog's ResultField (0-based, counted after SEL in multi-select mode), null as an
    // empty text. Returns nothing on cancel. A failure (a rejected statement, more columns
    // than the grid has positions, a column beyond the result) is shown in the error
    // display and returns nothing. Every call ends with parametrosPesquisa at its defaults.
    std::optional<QStringList> Open();

    // The parameters of the next call; Open puts them back to their defaults.
    TParametrosPesquisa parametrosPesquisa;
    // 0-based position of the returned column; Open never changes it.
    int ResultField = 0;
    // True while a check-box click runs a search: the single-row rule then stays off.
    bool vAtualizandoCheck = false;
    // 1 while the search controls are offered (always, in this dialog).
    int Tag = 0;

    // Data path: query → dspMain → cdsMain → DataSource1 → cxGrid1.
    Query *query = nullptr;
    DataSetProvider *dspMain = nullptr;
    ClientDataSet *cdsMain = nullptr;
    DataSource *DataSource1 = nullptr;

    QFrame *Panel1 = nullptr;  // search panel
    QFrame *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    FixedColumnsGrid *cxGrid1 = nullptr;
    QFrame *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;

    // The search: the base statement again, the WHERE line of the search panel and the
    // active-flag condition. One row accepts it at once and two or more end in a
    // SilentAbort, unless a check-box click runs it. Neither flag box checked: a message
    // and nothing else.
    void B_LocalizaClick() override;
    void Word_SearchKeyDown(int key) override;
    void FormShow() override;
    void cxGrid1DBTableView1DblClick();
    void chkAtivosClick();
    void chkInativosClick();
    // SEL of every row to 1, to 0, or to its opposite, in the grid's order; in memory.
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // Selected row: white on dark blue; a row whose flag is not 1 while the flag strip is
    // shown: red text; else black.
    void cxGrid1DBTableView1CustomDrawCell(QPainter *painter, QStyleOptionViewItem &option,
                                           const QModelIndex &index);
    void FormCreate();
    // Puts the parameters back to their defaults unless the window closes accepted.
    void FormCloseQuery(int result);

    // parametrosPesquisa back to a default record.
    void ParameterReset();

    void done(int result) override;

protected:
    QWidget *gridWidget() const override;

private:
    std::unique_ptr<SearchDataPath> m_dataPath;
    void buildLayout();
    QFrame *buildSearchPanel();
    QFrame *buildSelectionStrip();
    void openBaseStatement();
    void bindGrid();
    void checkClick();
    void setEverySelection(int mode);
    std::optional<QStringList> openSteps();
    QStringList resultList();
    bool flagStripShown() const;
};

// The module-wide instance; null before start-up and after LibExit.
extern TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report;
