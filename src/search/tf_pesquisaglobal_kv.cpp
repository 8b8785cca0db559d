// The lookup search dialog: window, caption scan, the two modes, searches and sorting.
#include "search/tf_pesquisaglobal_kv.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/datasetmodel.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/query.h"
#include "search/columncount.h"
#include "search/gridrowsproxy.h"
#include "search/gridstyles.h"
#include "search/sortheaderview.h"
#include "search/waitcursor.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Columns the three LIKE operators compare by equality in memory.
bool holdsIntegersOrFloats(const Field *field)
{
    // Checks the field's metatype id: signed char, short, int, long long, double and float give
    // true. Every other type gives false, unsigned integers and strings included.
    switch (field->type().id()) {
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Compares the text with the first three entries of SearchStatement::operators(), so that list
// must hold at least three entries.
bool isLikeOperator(const QString &op)
{
    const QStringList &ops = SearchStatement::operators();
    return op == ops.at(0) || op == ops.at(1) || op == ops.at(2);
}

// Shared by both searches: memory mode shows it on the search text and in the footer, while server
// mode throws it.
const QString NoSearchColumn = u"Nenhum campo escolhido para a pesquisa."_s;

} // namespace

// The data path must exist before buildGrid, because the grid's model is bound to cdsPesquisa
// there. The four public pointers are read from the path so callers can reach the query, provider,
// dataset and source directly.
TF_PesquisaGlobal_kv::TF_PesquisaGlobal_kv(QWidget *parent) : SearchDialogBase(parent)
{
    setObjectName(u"F_PesquisaGlobal_kv"_s);
    setWindowTitle(QString());
    m_dataPath = std::make_unique<SearchDataPath>(this, nullptr, u"cdsPesquisa"_s, u"dtsPesquisa"_s);
    qryPesquisa = m_dataPath->query;
    dsp = m_dataPath->provider;
    cdsPesquisa = m_dataPath->dataSet;
    dtsPesquisa = m_dataPath->source;

    // Only the two builders place widgets; the layout below stacks toolbar, search panel and grid.
    // Stretch 1 gives every extra pixel of height to the grid.
    buildSearchPanel();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid1, 1);
    resize(454, 379);

    // After the base's own handler, which enables the search button.
    connect(Word_Search, &QLineEdit::textChanged, this, [this] {
        // Only memory mode filters on each keystroke. Server mode waits for Enter
        // (Word_SearchKeyDown) or the search button, since each server search reruns the
        // statement.
        runHandler([this] {
            if (!isServerMode() && cdsPesquisa->isOpen())
                B_LocalizaClick();
        });
    });
    // Runs on accept and on cancel alike, so the captions of one lookup never carry into a later
    // use of the same dialog.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

// The data path is released first. cdsPesquisa pointed into it, so it is then set to null.
TF_PesquisaGlobal_kv::~TF_PesquisaGlobal_kv()
{
    m_dataPath.reset();
    cdsPesquisa = nullptr;
}

// The controls are not created here; this only moves them into Panel1 and places them by absolute
// position inside its fixed 61 px height. Labels sit on the row at y 3, edits at y 18 and the case
// strip at y 42.
void TF_PesquisaGlobal_kv::buildSearchPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(61);
    // Places each label at its x and at y 3, directly above the control that starts at the same x.
    auto label = [this](const QString &name, const QString &caption, int x) {
        auto *l = new QLabel(caption, Panel1);
        l->setObjectName(name);
        l->move(x, 3);
        return l;
    };
    Label1 = label(u"Label1"_s, u"Campo"_s, 8);
    Label2 = label(u"Label2"_s, u"Operador"_s, 157);
    Label3 = label(u"Label3"_s, u"Procurar por"_s, 242);
    for (QWidget *w : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(ComboBox2),
                       static_cast<QWidget *>(Word_Search), static_cast<QWidget *>(RadioMaiuscula),
                       static_cast<QWidget *>(RadioMinuscula), static_cast<QWidget *>(RadioIdentico)})
        w->setParent(Panel1);
    // Edits line up with their labels. The field combo spans 8 to 153, the operator 157 to 238 and
    // the text 242 to 438, with a 4 px gap between them.
    ComboBox1->setGeometry(8, 18, 145, 21);
    ComboBox2->setGeometry(157, 18, 81, 21);
    Word_Search->setGeometry(242, 18, 196, 21);
    // The case strip, 18 px high, along the bottom of the panel.
    RadioMaiuscula->setGeometry(8, 42, 90, 18);
    RadioMinuscula->setGeometry(102, 42, 90, 18);
    RadioIdentico->setGeometry(196, 42, 90, 18);
}

// Starts from a copy of the shared Default sheet, so the changes below stay with this grid.
GridStyles::Sheet TF_PesquisaGlobal_kv::gridSheet()
{
    GridStyles::Sheet sheet = GridStyles::Main_StyleRepository().Default;
    QFont bold(u"MS Sans Serif"_s);
    bold.setPixelSize(11);
    bold.setBold(true);
    const QColor selected = GridStyles::fromBgr(10407887);  // RGB 207, 207, 158
    sheet.ContentEven.background = GridStyles::fromBgr(15529204);  // RGB 244, 244, 236
    sheet.Selection = {selected, QColor(Qt::black), bold};
    // The inactive selection looks the same as the active one, so the picked row stays just as
    // visible while the focus is in the search text.
    sheet.Inactive = sheet.Selection;
    sheet.Indicator.background = selected;
    return sheet;
}

// Rows flow from cdsPesquisa through DataSetModel into GridRowsProxy, which adds the in-memory
// sort keys and column filters. The view shows only the proxy, so grid rows must be mapped back to
// dataset records.
void TF_PesquisaGlobal_kv::buildGrid()
{
    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1DBTableView1 = new QTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(u"cxGrid1DBTableView1"_s);
    // The sorting header is installed before the model is set, so the view never builds a default
    // header for this model.
    cxGrid1Header = new SortHeaderView(cxGrid1DBTableView1);
    cxGrid1Header->setObjectName(u"cxGrid1Header"_s);
    cxGrid1DBTableView1->setHorizontalHeader(cxGrid1Header);
    m_model = new DataSetModel(this);
    m_model->setDataSet(cdsPesquisa);
    m_rows = new GridRowsProxy(this);
    m_rows->setSourceModel(m_model);
    cxGrid1DBTableView1->setModel(m_rows);

    QTableView *view = cxGrid1DBTableView1;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(true);
    view->setWordWrap(false);
    // Every row is a fixed 18 px high. The 12 px vertical header serves only as the row indicator
    // painted with the sheet's indicator colour.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(18);
    view->verticalHeader()->setFixedWidth(12);
    view->verticalHeader()->setHighlightSections(true);
    // Column widths follow the rows in sight, never a pass over a large result.
    view->verticalHeader()->setResizeContentsPrecision(0);
    cxGrid1Header->setStretchLastSection(true);
    const GridStyles::Sheet sheet = gridSheet();
    GridStyles::apply(view, sheet);

    // The footer carries the text of the current search problem (markSearchProblem) under the
    // grid.
    cxGrid1Footer = new QLabel(cxGrid1);
    cxGrid1Footer->setObjectName(u"cxGrid1Footer"_s);
    cxGrid1Footer->setFixedHeight(20);
    cxGrid1Footer->setContentsMargins(4, 0, 4, 0);
    cxGrid1Footer->setFrameShape(QFrame::Panel);
    cxGrid1Footer->setFrameShadow(QFrame::Sunken);
    GridStyles::applyFooter(cxGrid1Footer, sheet);

    auto *layout = new QVBoxLayout(cxGrid1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view, 1);
    layout->addWidget(cxGrid1Footer);

    attachWindowMenu(view);
    // A double-click accepts the dialog the same way the OK button does.
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this] { runHandler([this] { B_OKClick(); }); });
    // The selection model exists only after setModel, so this connection has to follow it. Each
    // move of the grid's row moves the dataset's record, which Open reads on accept.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { runHandler([this] { syncCursorToGrid(); }); });
    // A reset comes after a reopen, a new filter or a new sort. The grid's cursor is put back on
    // the dataset's current record.
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] { showCurrentRecord(); });
    connect(cxGrid1Header, &SortHeaderView::sortingChanged, this, [this] {
        runHandler([this] { cxGrid1DBTableView1DataControllerSortingChanged(); });
    });
    connect(cxGrid1Header, &SortHeaderView::filterButtonClicked, this,
            [this](int section) { runHandler([this, section] { showColumnFilterMenu(section); }); });
}

// Only a packet size of exactly -1 is memory mode; 0 or 50, for example, both mean server mode.
bool TF_PesquisaGlobal_kv::isServerMode() const
{
    return cdsPesquisa->packetRecords() != -1;
}

QWidget *TF_PesquisaGlobal_kv::gridWidget() const
{
    return cxGrid1DBTableView1;
}

// Example: for `select a "Código", b "Nome" from t`, Campos becomes [Código, Nome] and Select
// becomes `select a , b  from t`. QString::remove drops every occurrence of the quoted name, not
// just the one found.
void TF_PesquisaGlobal_kv::ScanCaptions(const QString &SQL, QStringList &Campos, QString &Select)
{
    Campos.clear();
    Select = SQL;
    qsizetype from = 0;
    for (;;) {
        // The search resumes after each closing quote, so quotes pair up in order: the first with
        // the second, the third with the fourth, and so on.
        const qsizetype open = SQL.indexOf(u'"', from);
        if (open < 0)
            break;
        const qsizetype close = SQL.indexOf(u'"', open + 1);
        // An unclosed quote names nothing.
        if (close < 0)
            break;
        const QString name = SQL.mid(open + 1, close - open - 1);
        from = close + 1;
        if (!Campos.join(u'\n').contains(name))
            Campos.append(name);
        Select.remove(u'"' + name + u'"');
    }
}

QVariant TF_PesquisaGlobal_kv::Open(const QString &SQL, int ResultField, int DefaultField,
                                    int DefaultOperator, pgStyle Style, int PacketRecord,
                                    const QString &OrderField)
{
    // The dataset is closed before its packet size changes, and the mode is decided from the new
    // size.
    cdsPesquisa->close();
    cdsPesquisa->setPacketRecords(PacketRecord);
    const bool server = isServerMode();
    // Column filters work on rows already in memory, so their buttons appear only in memory mode.
    cxGrid1Header->setFilterButtonsShown(!server);
    cxGrid1Header->setFilteredSections({});
    // A sort left from an earlier call belongs to other columns.
    {
        // Blocked, so clearing the header's sort does not run the sort handler against the closed
        // dataset and the previous statement.
        const QSignalBlocker block(cxGrid1Header);
        cxGrid1Header->setSortColumns({});
    }
    m_rows->setSortKeys({});
    m_rows->clearColumnFilters();
    clearSearchProblem();

    ScanCaptions(SQL, Campos, Select);
    // Server mode hands the query the whole SQL, quotes kept, wrapped with the order field, and
    // clears the dataset's own command text. Memory mode runs the stripped Select as a subquery,
    // adding an ORDER BY line only when the order field is not blank.
    if (server) {
        cdsPesquisa->setCommandText(QString());
        qryPesquisa->sql() = SearchStatement::wrap(SQL, OrderField);
    } else {
        QString text = u"SELECT * FROM (\n"_s + Select + u"\n)"_s;
        if (!OrderField.trimmed().isEmpty())
            text += u' ' + SearchStatement::orderByLine(OrderField.trimmed());
        cdsPesquisa->setCommandText(text);
    }
    {
        // The wait cursor lasts for the open alone and is gone before the modal loop starts.
        WaitCursor wait;
        cdsPesquisa->open();
    }

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        fillSearchColumns(DefaultField, DefaultOperator);
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    // A rejected dialog returns a null QVariant at once, leaving the dataset open with its filter.
    if (exec() != QDialog::Accepted)
        return {};

    syncCursorToGrid();
    // ResultField is 1-based. With 4 columns, 1 reads column 0, while 0 or 5 throws.
    const int column = ResultField - 1;
    if (column < 0 || column >= cdsPesquisa->fieldCount())
        throw ModuleError(u"A coluna de retorno %1 não existe no resultado da pesquisa, que tem %2."_s
                              .arg(ResultField)
                              .arg(columnCountText(cdsPesquisa->fieldCount())));
    const QVariant value = cdsPesquisa->currentValue(column);
    // The window is done: nothing needs the grid's own order or filters any more.
    m_rows->setSortKeys({});
    m_rows->clearColumnFilters();
    cdsPesquisa->setFiltered(false);
    cdsPesquisa->setFilter(QString());
    cdsPesquisa->close();
    // A null field value comes back as a default-constructed QVariant.
    return value.isNull() ? QVariant() : value;
}

void TF_PesquisaGlobal_kv::fillSearchColumns(int DefaultField, int DefaultOperator)
{
    ComboBox1->clear();
    ComboBox1->addItems(Campos);
    // The last caption equal to ROWID, ignoring case, is remembered so it is never offered as a
    // search field.
    qsizetype rowid = -1;
    for (qsizetype i = 0; i < Campos.size(); ++i) {
        if (Campos.at(i).toUpper() == u"ROWID")
            rowid = i;
    }
    // DefaultField is 1-based: 3 selects item 2. A value past the list, or 0, leaves no field
    // chosen.
    ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
    // Example: captions [ROWID, Código, Nome] with DefaultField 3 select Nome at index 2. Once
    // ROWID at index 0 is removed, Nome sits at index 1 and stays selected. If ROWID itself was
    // chosen, nothing is.
    if (rowid >= 0) {
        const int selected = ComboBox1->currentIndex();
        ComboBox1->removeItem(int(rowid));
        if (selected == rowid)
            ComboBox1->setCurrentIndex(-1);
        else
            ComboBox1->setCurrentIndex(selected > rowid ? selected - 1 : selected);
    }
    // The operator default uses the same 1-based rule as the field.
    ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
}

void TF_PesquisaGlobal_kv::FormShow()
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1DBTableView1->setFocus();
    }
    // Captions go in order to the leading columns. Example: 3 captions over 2 columns name both
    // columns, then throw below after the window is already laid out.
    const int columns = cdsPesquisa->fieldCount();
    const qsizetype captions = Campos.size();
    for (qsizetype i = 0; i < captions && i < columns; ++i)
        cdsPesquisa->field(int(i))->setDisplayName(Campos.at(i));
    // Emitted so the view rereads the new display names before the columns are sized to them.
    if (columns > 0)
        Q_EMIT m_model->headerDataChanged(Qt::Horizontal, 0, columns - 1);
    cxGrid1DBTableView1->resizeColumnsToContents();
    showCurrentRecord();
    if (captions > columns)
        throw ModuleError(u"A consulta tem %1 títulos entre aspas, mas o resultado tem só %2."_s
                              .arg(captions)
                              .arg(columnCountText(columns)));
}

void TF_PesquisaGlobal_kv::FormClose()
{
    Campos.clear();
}

// Enter searches only in server mode, because memory mode has already filtered while the user
// typed.
void TF_PesquisaGlobal_kv::Word_SearchKeyDown(int key)
{
    if (isServerMode() && (key == Qt::Key_Return || key == Qt::Key_Enter))
        B_LocalizaClick();
}

void TF_PesquisaGlobal_kv::B_LocalizaClick()
{
    WaitCursor wait;
    if (isServerMode())
        serverSearch();
    else
        memorySearch();
}

void TF_PesquisaGlobal_kv::memorySearch()
{
    // An empty value turns the filter off and clears any recorded problem instead of filtering.
    const QString value = SearchStatement::caseValue(caseOption(), Word_Search->text());
    if (value.isEmpty()) {
        cdsPesquisa->setFiltered(false);
        clearSearchProblem();
        return;
    }
    // The field combo's index is used as the dataset's column number.
    const int column = ComboBox1->currentIndex();
    if (column < 0 || column >= cdsPesquisa->fieldCount()) {
        cdsPesquisa->setFiltered(false);
        markSearchProblem(NoSearchColumn);
        return;
    }
    const Field *field = cdsPesquisa->field(column);
    const QString op = operatorText();
    // For a numeric column with a LIKE operator, the search compares by equality. Example: CODIGO
    // of type int with "12" filters `CODIGO = 12`; a text column gets its name followed by the
    // operator's predicate.
    const bool byNumber = holdsIntegersOrFloats(field) && isLikeOperator(op);
    const QString filter = byNumber ? QString(field->name() + u" = "_s + value)
                                    : QString(field->name() + u' ' + SearchStatement::Predicado(op, value));
    // One rebuild of the rows per keystroke: a new filter replaces the old one in place.
    try {
        cdsPesquisa->setFilter(filter);
        cdsPesquisa->setFiltered(true);
    } catch (const ModuleError &) {
        // The rows stay unfiltered; the box stays quiet while the user is typing.
        cdsPesquisa->setFiltered(false);
        const QString caption = ComboBox1->currentText();
        const QString typed = Word_Search->text().trimmed();
        // The message depends on whether the column is numeric. For example, typing abc on a
        // numeric column reports that it is not a valid number.
        markSearchProblem(field->isNumeric()
                              ? u"\"%1\" não é um número válido para \"%2\"."_s.arg(typed, caption)
                              : u"\"%1\" não é um valor válido para \"%2\"."_s.arg(typed, caption));
        return;
    }
    clearSearchProblem();
}

void TF_PesquisaGlobal_kv::serverSearch()
{
    if (ComboBox1->currentIndex() < 0)
        throw ModuleError(NoSearchColumn);
    // The WHERE line is rewritten in place in the query's statement, then the close and open below
    // run it on the server.
    SearchStatement::replaceWhere(qryPesquisa->sql(),
                                  SearchStatement::whereLine(caseOption(), ComboBox1->currentText(),
                                                             operatorText(), Word_Search->text()));
    cdsPesquisa->close();
    cdsPesquisa->open();
}

void TF_PesquisaGlobal_kv::cxGrid1DBTableView1DataControllerSortingChanged()
{
    // Memory mode hands the header's columns and directions straight to the proxy. Server mode
    // turns them into an ORDER BY.
    const QList<SortHeaderView::SortColumn> &columns = cxGrid1Header->sortColumns();
    if (!isServerMode()) {
        QList<GridRowsProxy::SortKey> keys;
        for (const SortHeaderView::SortColumn &c : columns)
            keys.append({c.section, c.order});
        WaitCursor wait;
        m_rows->setSortKeys(keys);
        return;
    }
    // Nothing to reorder before the first open has given the dataset any fields.
    if (!cdsPesquisa->isOpen() && cdsPesquisa->fieldCount() == 0)
        return;
    WaitCursor wait;
    QStringList order;
    for (const SortHeaderView::SortColumn &c : columns) {
        // Columns outside the result are skipped. Each remaining name is quoted and ordered
        // ascending, whatever direction the header shows.
        if (c.section >= 0 && c.section < cdsPesquisa->fieldCount())
            order << SearchStatement::quoteIdentifier(cdsPesquisa->field(c.section)->name()) + u" ASC"_s;
    }
    // Repainting is off between the close and the open, so the grid never paints an empty closed
    // dataset.
    cxGrid1DBTableView1->setUpdatesEnabled(false);
    cdsPesquisa->close();
    try {
        // With no sort column left the region keeps its marker alone: the server's order.
        SearchStatement::replaceOrderBy(qryPesquisa->sql(),
                                        order.isEmpty() ? QString() : u"ORDER BY "_s + order.join(u", "_s));
    } catch (...) {
        // If the rewrite fails, the unchanged statement is reopened before the error goes on, so
        // the grid is not left closed.
        cdsPesquisa->open();
        cxGrid1DBTableView1->setUpdatesEnabled(true);
        throw;
    }
    try {
        cdsPesquisa->open();
    } catch (...) {
        // A failed open leaves the dataset closed, but the grid is still made to repaint again.
        cxGrid1DBTableView1->setUpdatesEnabled(true);
        throw;
    }
    cxGrid1DBTableView1->setUpdatesEnabled(true);
}

void TF_PesquisaGlobal_kv::markSearchProblem(const QString &message)
{
    m_searchProblem = message;
    Word_Search->setStyleSheet(u"QLineEdit { border: 1px solid red; }"_s);
    Word_Search->setToolTip(message);
    cxGrid1Footer->setText(message);
}

void TF_PesquisaGlobal_kv::clearSearchProblem()
{
    // Returns early when nothing is marked, so a keystroke does not reset the style sheet, tooltip
    // and footer each time.
    if (m_searchProblem.isEmpty())
        return;
    m_searchProblem.clear();
    Word_Search->setStyleSheet(QString());
    Word_Search->setToolTip(QString());
    cxGrid1Footer->clear();
}

void TF_PesquisaGlobal_kv::showCurrentRecord()
{
    QTableView *view = cxGrid1DBTableView1;
    if (!cdsPesquisa->isOpen() || m_rows->rowCount() == 0)
        return;
    const qsizetype record = cdsPesquisa->recNo();
    // recNo is 1-based: record 5 is source row 4, mapped through the proxy. A record of 0 or less,
    // or one the proxy hides, gives an invalid index.
    QModelIndex at = record > 0 ? m_rows->mapFromSource(m_model->index(int(record - 1), 0)) : QModelIndex();
    // A record the grid's own filter hides gives way to the first row shown.
    const int row = at.isValid() ? at.row() : 0;
    // The current column is kept, so only the row moves.
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    view->setCurrentIndex(m_rows->index(row, column));
}

void TF_PesquisaGlobal_kv::syncCursorToGrid()
{
    if (!cdsPesquisa->isOpen())
        return;
    const QModelIndex source = m_rows->mapToSource(cxGrid1DBTableView1->currentIndex());
    // The proxy row maps back to a source row. The record moves only when it differs, and an
    // invalid index, for example with no current row, changes nothing.
    if (source.isValid() && source.row() + 1 != cdsPesquisa->recNo())
        cdsPesquisa->setRecNo(source.row() + 1);
}

void TF_PesquisaGlobal_kv::showColumnFilterMenu(int section)
{
    if (isServerMode() || !cdsPesquisa->isOpen())
        return;
    constexpr int MaxEntries = 500;
    // One entry more than the limit is requested, only to learn whether more than 500 distinct
    // values exist.
    const QStringList texts = m_rows->distinctTexts(section, MaxEntries + 1);
    QMenu menu(this);
    QAction *all = menu.addAction(u"(Todos)"_s);
    menu.addSeparator();
    for (qsizetype i = 0; i < texts.size() && i < MaxEntries; ++i) {
        // An empty value is shown as "(Vazios)" but keeps the empty text as its data, so choosing
        // it filters for empty cells.
        QAction *a = menu.addAction(texts.at(i).isEmpty() ? u"(Vazios)"_s : texts.at(i));
        a->setData(texts.at(i));
    }
    if (texts.size() > MaxEntries)
        menu.addAction(u"…"_s)->setEnabled(false);
    const QRect button = cxGrid1Header->filterButtonRect(section);
    QAction *chosen = menu.exec(cxGrid1Header->mapToGlobal(button.bottomLeft()));
    // Closing the menu, or choosing the disabled ellipsis, changes no filter.
    if (!chosen || !chosen->isEnabled())
        return;
    WaitCursor wait;
    if (chosen == all)
        m_rows->clearColumnFilter(section);
    else
        m_rows->setColumnFilter(section, chosen->data().toString());
    // The header marks exactly the sections that still have a filter in the proxy.
    const QList<int> filtered = m_rows->columnFilters().keys();
    cxGrid1Header->setFilteredSections(QSet<int>(filtered.begin(), filtered.end()));
}
