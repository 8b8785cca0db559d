// The module's search dialog: layout, the call, the search, the reorder and the grid.
#include "search/tf_pesquisaglobal7.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/query.h"
#include "framework/tdbgrid.h"
#include "search/columncount.h"
#include "search/waitcursor.h"
#include "session/tglobal_library.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;

namespace {
// Widest a column grows when it is fitted to its texts, so one long text leaves room for
// the others.
constexpr int MaxFittedColumnWidth = 250;

const QString NoRowsText = u"Nenhum registro encontrado"_s;

bool isRowId(const QString &name)
{
    return name.toUpper() == u"ROWID";
}
} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget *parent) : SearchDialogBase(parent)
{
    setObjectName(u"F_PesquisaGlobal7"_s);
    // The global data module exists before this window at start-up; Open binds the
    // connection again in case it was made later.
    m_dataPath = std::make_unique<SearchDataPath>(this, Global_Library ? &Global_Library->DBXConnection : nullptr,
                                                  u"cdsMain"_s, u"DataSource1"_s);
    query = m_dataPath->query;
    dspMain = m_dataPath->provider;
    cdsMain = m_dataPath->dataSet;
    DataSource1 = m_dataPath->source;
    buildLayout();
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7()
{
    delete DBGrid1;
    DBGrid1 = nullptr;
    m_dataPath.reset();
}

void TF_PesquisaGlobal7::buildLayout()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(54);
    auto *options = new QVBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    for (QRadioButton *radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        options->addWidget(radio);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 1, 4, 1);
    panelLayout->setSpacing(4);
    panelLayout->addWidget(ComboBox1);
    panelLayout->addWidget(ComboBox2);
    panelLayout->addWidget(Word_Search);
    panelLayout->addLayout(options);
    panelLayout->addStretch();

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setDataSet(DataSource1->dataSet());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setShowGrid(true);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->setEmptyText(NoRowsText);
    QHeaderView *titles = DBGrid1->horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    // The title of the column that orders the rows carries the (always ascending) arrow.
    titles->setSortIndicatorShown(true);
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    // Rows as tight as the text, as a data grid lists them.
    QHeaderView *rows = DBGrid1->verticalHeader();
    const int rowHeight = DBGrid1->fontMetrics().height() + 4;
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    attachWindowMenu(DBGrid1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    resize(506, 360);

    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { runHandler([this, column] { DBGrid1TitleClick(column); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { runHandler([this] { DBGrid1DblClick(); }); });
    // The grid's current row is the dataset's current record, which OK returns.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && cdsMain->isOpen())
                    runHandler([this, current] { cdsMain->setRecNo(current.row() + 1); });
            });
}

QVariant TF_PesquisaGlobal7::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    cdsMain->close();
    Connection *mainConnection = &globalLibrary().DBXConnection;
    if (query->connection() != mainConnection)
        query->setConnection(mainConnection);
    query->sql() = SearchStatement::wrap(SQL, OrderField);
    // The result lives only while the window is shown, also when the call fails.
    const auto closeData = qScopeGuard([this] { cdsMain->close(); });
    {
        WaitCursor wait;
        openData();
        DBGrid1->resizeColumnsToContents();
        QHeaderView *titles = DBGrid1->horizontalHeader();
        for (int i = 0; i < titles->count(); ++i)
            titles->resizeSection(i, qMin(titles->sectionSize(i), MaxFittedColumnWidth));
        showOrderColumn(OrderField.trimmed());
    }

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        fillSearchColumns(DefaultField);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    if (exec() != QDialog::Accepted)
        return {};
    return resultValue(ResultField);
}

void TF_PesquisaGlobal7::fillSearchColumns(int DefaultField)
{
    ComboBox1->clear();
    int rowId = -1;
    for (int i = 0; i < cdsMain->fieldCount(); ++i) {
        const QString name = cdsMain->field(i)->name();
        ComboBox1->addItem(name);
        if (isRowId(name))
            rowId = i;
    }
    ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= ComboBox1->count()
                                   ? DefaultField - 1
                                   : -1);
    if (rowId < 0)
        return;
    // The selection stays on the same column; on ROWID itself none stays selected.
    const int selected = ComboBox1->currentIndex();
    ComboBox1->removeItem(rowId);
    ComboBox1->setCurrentIndex(selected == rowId ? -1 : selected > rowId ? selected - 1 : selected);
}

QVariant TF_PesquisaGlobal7::resultValue(int ResultField) const
{
    if (ResultField < 1 || ResultField > cdsMain->fieldCount())
        throw ModuleError(u"A pesquisa não tem a coluna %1 pedida como resultado; ela tem %2."_s
                              .arg(ResultField)
                              .arg(columnCountText(cdsMain->fieldCount())));
    if (cdsMain->isEmpty())
        return {};
    return cdsMain->field(ResultField - 1)->value();
}

void TF_PesquisaGlobal7::openData()
{
    cdsMain->open();
    cdsMainAfterOpen();
    // Another caller's columns: start on the first one.
    showCurrentRow(0);
}

void TF_PesquisaGlobal7::reopenData()
{
    QHeaderView *titles = DBGrid1->horizontalHeader();
    QList<int> widths;
    for (int i = 0; i < titles->count(); ++i)
        widths << titles->sectionSize(i);
    const int column = DBGrid1->selectedIndex();
    cdsMain->close();
    cdsMain->open();
    cdsMainAfterOpen();
    // Same statement apart from its WHERE and ORDER BY: the same columns.
    if (widths.size() == titles->count()) {
        for (int i = 0; i < widths.size(); ++i)
            titles->resizeSection(i, widths.at(i));
    }
    showCurrentRow(column);
}

void TF_PesquisaGlobal7::showCurrentRow(int preferredColumn)
{
    if (cdsMain->isEmpty())
        return;
    int column = preferredColumn;
    if (column < 0 || column >= DBGrid1->fieldCount() || DBGrid1->isColumnHidden(column)) {
        column = 0;
        while (column < DBGrid1->fieldCount() && DBGrid1->isColumnHidden(column))
            ++column;
    }
    if (column >= DBGrid1->fieldCount())
        return;
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(int(cdsMain->recNo()) - 1, column));
}

void TF_PesquisaGlobal7::showOrderColumn(const QString &name)
{
    int column = -1;
    for (int i = 0; !name.isEmpty() && i < cdsMain->fieldCount() && column < 0; ++i) {
        if (cdsMain->field(i)->name().compare(name, Qt::CaseInsensitive) == 0)
            column = i;
    }
    DBGrid1->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    for (int i = 0; i < cdsMain->fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, isRowId(cdsMain->field(i)->name()));
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    WaitCursor wait;
    SearchStatement::replaceWhere(query->sql(),
                                  SearchStatement::whereLine(caseOption(), ComboBox1->currentText(),
                                                             operatorText(), Word_Search->text()));
    reopenData();
    // No row: the grid says so and the command ends here too, so a search started with
    // Enter leaves the focus in the search text for the next try.
    if (cdsMain->isEmpty())
        throw SilentAbort();
    cdsMain->first();
    if (cdsMain->recordCount() == 1) {
        B_OKClick();
        return;
    }
    // Several rows: the first stays current and the command ends here, so a search
    // started with Enter leaves the focus in the search text.
    throw SilentAbort();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    if (column < 0 || column >= cdsMain->fieldCount())
        return;
    WaitCursor wait;
    SearchStatement::replaceOrderBy(query->sql(),
                                    SearchStatement::orderByLine(cdsMain->field(column)->name()));
    // A second click on the same title still orders ascending, and the arrow says so.
    DBGrid1->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    DBGrid1->setSelectedIndex(column);
    reopenData();
}

void TF_PesquisaGlobal7::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal7::FormShow()
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal7::Word_SearchKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        B_LocalizaClick();
}

bool TF_PesquisaGlobal7::hasRows() const
{
    return cdsMain->isOpen() && !cdsMain->isEmpty();
}

QWidget *TF_PesquisaGlobal7::gridWidget() const
{
    return DBGrid1;
}
