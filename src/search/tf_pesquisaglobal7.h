// The module's search dialog: any query's rows in a grid, narrowed by a word search and
// reordered by a title click, returning one column of the row the user accepts. One
// instance lives from start-up to LibExit and keeps the search text, the case option and
// the lists from one call to the next.
#pragma once

#include "search/searchdatapath.h"
#include "search/searchdialogbase.h"

#include <QVariant>
#include <memory>

class ClientDataSet;
class DataSetProvider;
class DataSource;
class QFrame;
class Query;
class TDBGrid;

class TF_PesquisaGlobal7 : public SearchDialogBase
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7() override;

    // Runs `SQL` on the main connection, shows its rows modally and returns the value of
    // column `ResultField` (1-based, in the result's own order, ROWID included) of the
    // accepted row, with the type the database gave it; null on cancel or when the result
    // has no row. `DefaultField` (1-based, ROWID counted) and `DefaultOperator` (1-based)
    // preselect the lists; `OrderField` names a column for the initial order. Throws
    // ModuleError when the statement fails or `ResultField` is not a column of the result.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

    // Data path: query → dspMain → cdsMain → DataSource1 → DBGrid1.
    Query *query = nullptr;
    DataSetProvider *dspMain = nullptr;
    ClientDataSet *cdsMain = nullptr;
    DataSource *DataSource1 = nullptr;

    QFrame *Panel1 = nullptr;
    TDBGrid *DBGrid1 = nullptr;

    // The style of the current call: 1 for pgWordSearch, 0 for pgSingle.
    int Tag = 0;

    // Replaces the WHERE region by the search and reloads. One row accepts it at once;
    // two or more leave the first current and end in a SilentAbort, and so does no row,
    // which the grid then tells in words.
    void B_LocalizaClick() override;
    // Orders by the clicked column (ascending), keeping the search.
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void FormShow() override;
    // Hides every column named ROWID (any letter case).
    void cdsMainAfterOpen();
    void Word_SearchKeyDown(int key) override;

protected:
    QWidget *gridWidget() const override;
    // Enter over an empty result has nothing to accept.
    bool hasRows() const override;

private:
    std::unique_ptr<SearchDataPath> m_dataPath;
    void buildLayout();
    void fillSearchColumns(int DefaultField);
    // Closes and opens cdsMain, keeping the column widths and the grid's column.
    void reopenData();
    // Opens cdsMain and puts the grid on its first row and first visible column.
    void openData();
    void showCurrentRow(int preferredColumn);
    // Puts the sort arrow on the title of the column named `name`; none when no column is.
    void showOrderColumn(const QString &name);
    QVariant resultValue(int ResultField) const;
};

// The module-wide instance; null before start-up and after LibExit.
extern TF_PesquisaGlobal7 *F_PesquisaGlobal7;
