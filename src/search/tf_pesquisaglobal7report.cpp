// The multi-select search dialog: layout, the call, the search and the selection.
#include "search/tf_pesquisaglobal7report.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/datasetprovider.h"
#include "data/datasource.h"
#include "data/query.h"
#include "data/valuecompare.h"
#include "framework/errordisplay.h"
#include "framework/messagedialog.h"
#include "search/columncount.h"
#include "search/fixedcolumnsgrid.h"
#include "search/fixedcolumnsmodel.h"
#include "search/waitcursor.h"
#include "session/tglobal_library.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report = nullptr;

namespace {

// Selected rows are painted in this colour by cxGrid1DBTableView1CustomDrawCell. The half-ticked
// and ticked icons below write the same colour inline.
const QColor SelectedBackground(10, 36, 106);  // the colour value 6956042

// setEverySelection takes these values as an int and casts them back, so the three click handlers
// and its switch stay in step through these enumerators.
enum class Selection { All, None, Invert };

// Small pictures for the selection buttons: a ticked box, an empty box, a half-ticked box.
QIcon selectionIcon(Selection kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel corners put each 1-pixel border line on pixel centres, so the antialiased outline
    // stays sharp. The box spans 2.5 to 13.5 inside the 16×16 picture.
    const QRectF box(2.5, 2.5, 11, 11);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    // The inverted picture fills only the lower-right triangle. The brush is then cleared, so
    // drawRect at the next step draws just the outline over it. The other two kinds get a white
    // box.
    if (kind == Selection::Invert) {
        p.setBrush(QColor(10, 36, 106));
        p.drawPolygon(QPolygonF{box.topRight(), box.bottomRight(), box.bottomLeft()});
        p.setBrush(Qt::NoBrush);
    } else {
        p.setBrush(Qt::white);
    }
    p.drawRect(box);
    // Only the "select all" picture gets the tick; the "clear all" picture stays an empty box.
    if (kind == Selection::All) {
        p.setPen(QPen(QColor(10, 36, 106), 2));
        p.drawPolyline(QPolygonF{{4.5, 8}, {7, 10.5}, {11.5, 5}});
    }
    return QIcon(pixmap);
}

// NoFocus leaves keyboard focus on the word search or the grid when a selection button is clicked.
// The fixed 23×23 size keeps the strip's 25-pixel height.
QToolButton *pictureButton(QWidget *parent, const QString &name, const QString &hint, Selection kind)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(selectionIcon(kind));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(23, 23);
    return button;
}

// Invert treats a row as unticked when SEL is null, is numerically 0, or reads "0" after trimming.
// Example: SEL values 1, " 0 " and null become 0, 1 and 1.
bool isZeroOrNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    if (valuecompare::isNumeric(value.metaType()))
        return valuecompare::compare(value, QVariant(qint64(0))) == 0;
    return value.toString().trimmed() == u"0";
}

} // namespace

// The data path owns the query, provider, data set and source. The four public pointers only
// mirror them. With no Global_Library yet, it starts without a connection; openSteps sets the
// connection on every call. FormCreate runs last, so the parameters start at their defaults.
TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget *parent) : SearchDialogBase(parent)
{
    setObjectName(u"F_PesquisaGlobal7Report"_s);
    m_dataPath = std::make_unique<SearchDataPath>(this, Global_Library ? &Global_Library->DBXConnection : nullptr,
                                                  u"cdsMain"_s, u"DataSource1"_s);
    query = m_dataPath->query;
    dspMain = m_dataPath->provider;
    cdsMain = m_dataPath->dataSet;
    DataSource1 = m_dataPath->source;
    buildLayout();
    resize(526, 380);
    FormCreate();
}

// The grid is detached from cdsMain before the data path that owns cdsMain is destroyed.
TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report()
{
    cxGrid1->setDataSet(nullptr);
    m_dataPath.reset();
}

void TF_PesquisaGlobal7Report::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(ToolBar);
    Panel1 = buildSearchPanel();
    root->addWidget(Panel1);

    cxGrid1 = new FixedColumnsGrid(GridPositions, this);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->setDataSet(cdsMain);
    // Position 0 holds the tick box, 41 pixels wide. Position FlagPosition stays hidden for good,
    // but its value is still read by the cell painter through siblingAtColumn.
    cxGrid1->columns()->setCheckColumn(0);
    cxGrid1->setFixedColumnWidth(0, 41);
    cxGrid1->setColumnHidden(FlagPosition, true);
    cxGrid1->setCustomDrawCell([this](QPainter *painter, QStyleOptionViewItem &option,
                                      const QModelIndex &index) {
        cxGrid1DBTableView1CustomDrawCell(painter, option, index);
    });
    // Like every other user action here, the double click runs through runHandler.
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { runHandler([this] { cxGrid1DBTableView1DblClick(); }); });
    attachWindowMenu(cxGrid1);
    root->addWidget(cxGrid1, 1);

    pnlMultiplasSelecao = buildSelectionStrip();
    root->addWidget(pnlMultiplasSelecao);
    // The focus chain goes from the case options to the two flag boxes and then to the grid.
    setTabOrder(RadioIdentico, chkAtivos);
    setTabOrder(chkAtivos, chkInativos);
    setTabOrder(chkInativos, cxGrid1);
}

// ComboBox1, ComboBox2, Word_Search and the three case radios come from the base class. This panel
// only arranges them next to the flag strip.
QFrame *TF_PesquisaGlobal7Report::buildSearchPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(u"Panel1"_s);
    panel->setFixedHeight(57);

    auto *row = new QHBoxLayout;
    row->setSpacing(3);
    row->addWidget(ComboBox1);
    row->addWidget(ComboBox2);
    row->addWidget(Word_Search);
    row->addStretch();

    pnlAtivo = new QFrame(panel);
    pnlAtivo->setObjectName(u"pnlAtivo"_s);
    chkAtivos = new QCheckBox(u"Ativos"_s, pnlAtivo);
    chkAtivos->setObjectName(u"chkAtivos"_s);
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(u"Inativos"_s, pnlAtivo);
    chkInativos->setObjectName(u"chkInativos"_s);
    auto *flags = new QHBoxLayout(pnlAtivo);
    flags->setContentsMargins(0, 0, 0, 0);
    flags->setSpacing(12);
    flags->addWidget(chkAtivos);
    flags->addWidget(chkInativos);
    flags->addStretch();
    // QCheckBox::clicked fires only on a user click, not on setChecked. So FormShow can set both
    // boxes without starting two searches.
    connect(chkAtivos, &QCheckBox::clicked, this, [this] { runHandler([this] { chkAtivosClick(); }); });
    connect(chkInativos, &QCheckBox::clicked, this,
            [this] { runHandler([this] { chkInativosClick(); }); });

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addLayout(row);
    left->addWidget(pnlAtivo);
    left->addStretch();

    auto *options = new QVBoxLayout;
    options->setSpacing(0);
    options->addWidget(RadioMaiuscula);
    options->addWidget(RadioMinuscula);
    options->addWidget(RadioIdentico);

    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 3, 4, 2);
    layout->setSpacing(4);
    layout->addLayout(left, 1);
    layout->addLayout(options);
    return panel;
}

QFrame *TF_PesquisaGlobal7Report::buildSelectionStrip()
{
    auto *strip = new QFrame(this);
    strip->setObjectName(u"pnlMultiplasSelecao"_s);
    strip->setFixedHeight(25);
    b_SelecionarTodos = pictureButton(strip, u"b_SelecionarTodos"_s, u"Selecionar Todos"_s, Selection::All);
    b_DesmarcarTodos = pictureButton(strip, u"b_DesmarcarTodos"_s, u"Desmarcar Todos"_s, Selection::None);
    b_InverterSelecao =
        pictureButton(strip, u"b_InverterSelecao"_s, u"Inverter Seleção"_s, Selection::Invert);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    layout->addWidget(b_SelecionarTodos);
    layout->addWidget(b_DesmarcarTodos);
    layout->addWidget(b_InverterSelecao);
    layout->addStretch();
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            [this] { runHandler([this] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            [this] { runHandler([this] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            [this] { runHandler([this] { b_InverterSelecaoClick(); }); });
    return strip;
}

QWidget *TF_PesquisaGlobal7Report::gridWidget() const
{
    return cxGrid1;
}

void TF_PesquisaGlobal7Report::FormCreate()
{
    ParameterReset();
}

void TF_PesquisaGlobal7Report::ParameterReset()
{
    parametrosPesquisa = TParametrosPesquisa{};
}

// On an accepted close the parameters are kept, because openSteps still reads
// utilizaMultiplasSelecao in resultList after exec returns. It resets them itself afterwards.
void TF_PesquisaGlobal7Report::FormCloseQuery(int result)
{
    if (result != QDialog::Accepted)
        ParameterReset();
}

void TF_PesquisaGlobal7Report::done(int result)
{
    FormCloseQuery(result);
    SearchDialogBase::done(result);
}

bool TF_PesquisaGlobal7Report::flagStripShown() const
{
    // isHidden reflects only pnlAtivo's own setVisible. It therefore answers correctly in
    // openSteps before the dialog is shown, where isVisible would be false.
    return !pnlAtivo->isHidden();
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Open()
{
    std::optional<QStringList> answer;
    // Callers expect a list or nothing; a failure is told to the user here instead.
    if (!ErrorDisplay::run(this, [&] { answer = openSteps(); })) {
        ParameterReset();
        answer.reset();
    }
    // cdsMain is closed after every call, accepted, cancelled or failed. An exception from closing
    // is swallowed, so it cannot replace the answer.
    try {
        cdsMain->close();
    } catch (const std::exception &) {
        // The answer stands whatever closing the result says.
    }
    return answer;
}

std::optional<QStringList> TF_PesquisaGlobal7Report::openSteps()
{
    TParametrosPesquisa &p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    FixedColumnsModel *columns = cxGrid1->columns();

    // The selection strip and the tick position appear only in multi-select mode. Single mode
    // allows one grid selection, which is the returned row.
    pnlMultiplasSelecao->setVisible(multi);
    cxGrid1->setColumnHidden(0, !multi);
    // Several rows are selected only to tick them together with Space; a single-mode
    // answer is the one current row.
    cxGrid1->clearSelection();
    cxGrid1->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);

    // With no flag column named, any occurrence of the letters ATIVO in the statement, in any
    // case, makes the dialog assume a column named ATIVO.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(u"ATIVO"))
        p.nomeCampoAtivo = u"ATIVO"_s;
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
    // Bindings from the previous call are cleared before the flag column and the data columns are
    // bound again.
    columns->clearBindings();
    if (flagStripShown())
        columns->bindColumn(FlagPosition, p.nomeCampoAtivo);
    cxGrid1->clearSort();

    query->setConnection(&globalLibrary().DBXConnection);
    // The statement is first opened with no search condition, so its field names can fill the
    // column list.
    openBaseStatement();

    B_Localiza->setVisible(true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);

    ComboBox1->clear();
    for (const Field *f : cdsMain->fields())
        ComboBox1->addItem(f->name());
    // Multi-select mode has all 11 positions for result columns; single mode loses position 0.
    // Example: a single-mode result with 11 columns gives 11 > 10 and fails here.
    const int positions = multi ? GridPositions : GridPositions - 1;
    if (ComboBox1->count() > positions)
        throw ModuleError(u"A pesquisa devolve %1 colunas; a grade comporta no máximo %2."_s
                              .arg(ComboBox1->count())
                              .arg(positions));
    int flagEntry = -1;
    int selEntry = -1;
    for (int i = 0; i < ComboBox1->count(); ++i) {
        const QString name = ComboBox1->itemText(i);
        if (name.toUpper() == p.nomeCampoAtivo)
            flagEntry = i;
        if (multi && name.toUpper() == u"SEL")
            selEntry = i;
        // Result column i goes to grid position i in multi-select mode, so the first result column
        // lands on the tick position 0. In single mode it goes to position i + 1.
        columns->bindColumn(multi ? i : i + 1, name);
    }

    // The flag column is not offered as a search column. Removing it shifts a later SEL entry down
    // by one. Example: ATIVO at 1 and SEL at 3 leave SEL at 2.
    if (flagEntry >= 0) {
        ComboBox1->removeItem(flagEntry);
        if (selEntry > flagEntry)
            --selEntry;
    }
    const int n = ComboBox1->count();
    for (int position = 0; position < FlagPosition; ++position) {
        // n still counts SEL. Example: in multi mode with SEL, COD, NOME, ATIVO, n is 3, so
        // positions 0 to 2 show and 3 to 9 hide. In single mode with n = 3, positions 1 to 3 show.
        const bool shown = multi ? position <= n - 1 : position >= 1 && position <= n;
        cxGrid1->setColumnHidden(position, !shown);
    }
    columns->setBlankHeader(0, multi);
    cxGrid1->setAutoWidth(n <= 3, {{1, 50}});
    // SEL is removed only after n is taken, so it keeps its grid position but cannot be searched
    // on.
    if (selEntry >= 0)
        ComboBox1->removeItem(selEntry);

    // The defaults are 1-based over the entries that are left after the flag and SEL are removed.
    // A value that converts to 0 becomes index -1, which leaves the combo box with no current
    // entry.
    ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
    ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
    // Tag is set to 1 before exec, so the search controls count as offered while the dialog runs.
    Tag = 1;

    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The list is built before ParameterReset, because resultList reads the multi-select flag.
    QStringList list = resultList();
    ParameterReset();
    return list;
}

QStringList TF_PesquisaGlobal7Report::resultList()
{
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    // In multi-select mode the returned column is counted after SEL. Example: ResultField 0 reads
    // result column 1. The message shows the column 1-based.
    const int column = multi ? ResultField + 1 : ResultField;
    if (column < 0 || column >= cdsMain->fieldCount())
        throw ModuleError(u"A coluna de retorno %1 não existe no resultado da pesquisa, que tem %2."_s
                              .arg(column + 1)
                              .arg(columnCountText(cdsMain->fieldCount())));
    const Field *value = cdsMain->field(column);
    // Single mode returns the text of whatever row is current in cdsMain.
    if (!multi)
        return {value->asString()};
    // A result lost to a failed search holds no row to return.
    if (!cdsMain->isOpen())
        return {};
    QStringList list;
    const qsizetype rows = cdsMain->recordCount();
    // A lone row is returned whether or not it is ticked. With several rows, only the ticked ones
    // are returned, in the data set's order.
    if (rows == 1)
        return {value->textOf(cdsMain->valueAt(0, column))};
    const int sel = cdsMain->fieldByName(u"SEL"_s)->index();
    for (qsizetype r = 0; r < rows; ++r) {
        if (FixedColumnsModel::isTicked(cdsMain->valueAt(r, sel)))
            list << value->textOf(cdsMain->valueAt(r, column));
    }
    return list;
}

void TF_PesquisaGlobal7Report::openBaseStatement()
{
    cdsMain->close();
    // The caller's statement is wrapped as T so that search conditions can name its columns. The
    // two marker lines are the spots that the WHERE and ORDER BY text replace later.
    query->sql() = QStringList{u"SELECT T.*  FROM ("_s, parametrosPesquisa.Sql, u") T "_s,
                               SearchStatement::WhereMarker, SearchStatement::OrderByMarker};
    cdsMain->open();
}

void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    // With the flag strip shown, at least one flag box must be checked. Otherwise nothing is
    // searched and the previous result stays.
    if (flagStripShown() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        MessageDialog::show(this, QMessageBox::Information,
                            u"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"_s);
        return;
    }
    {
        WaitCursor wait;
        // The base statement is rebuilt before each search, so the WHERE and flag lines of the
        // previous search never pile up.
        openBaseStatement();
        // The embedded engine would read a quoted name it does not know as a text and
        // find no row; the plant's server rejects it. Both say so.
        const QString flagName = parametrosPesquisa.nomeCampoAtivo;
        if (flagStripShown() && !cdsMain->findField(flagName)) {
            cdsMain->close();
            throw ModuleError(u"A coluna de situação %1 não está no resultado da pesquisa."_s
                                  .arg(flagName));
        }
        SearchStatement::replaceWhere(
            query->sql(), SearchStatement::whereLine(caseOption(), ComboBox1->currentText(),
                                                     operatorText(), Word_Search->text()));
        if (flagStripShown()) {
            // The WHERE line goes on past the ORDER BY marker, which is only a comment.
            const QString flag = SearchStatement::quoteIdentifier(flagName);
            // Only "active" checked adds a test for 1; only "inactive" checked adds a test for 0.
            // Both checked adds an empty line, which means no flag condition.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                query->sql() << u"AND "_s + flag + u" = 1"_s;
            else if (!chkAtivos->isChecked() && chkInativos->isChecked())
                query->sql() << u"AND "_s + flag + u" = 0"_s;
            else
                query->sql() << QString();
        }
        cdsMain->close();
        cdsMain->open();
    }
    // A search started by a flag box, or an empty result, leaves the dialog open on what was
    // found.
    if (vAtualizandoCheck || cdsMain->isEmpty())
        return;
    cdsMain->first();
    if (cdsMain->recordCount() == 1) {
        B_OKClick();
        return;
    }
    // SilentAbort ends the handler with the first of several rows current and no further message.
    throw SilentAbort();
}

void TF_PesquisaGlobal7Report::Word_SearchKeyDown(int key)
{
    // Both the main Return key and the keypad Enter key start the search.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::FormShow()
{
    // The flag boxes are reset on each show without a search, since setChecked does not emit
    // clicked. The search that follows keeps the remembered text. With the check flag off, a
    // single matching row accepts the dialog at once.
    vAtualizandoCheck = false;
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    Word_Search->setFocus();
    Word_Search->selectAll();
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick()
{
    if (!cdsMain->isOpen() || cdsMain->isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // The double-clicked row is ticked before accepting, so resultList returns it even when
        // other rows are not ticked.
        cdsMain->edit();
        cdsMain->fieldByName(u"SEL"_s)->setValue(1);
        cdsMain->post();
    }
    B_OKClick();
}

void TF_PesquisaGlobal7Report::checkClick()
{
    // The scope guard clears the flag even when the search throws, so later searches get the
    // single-row rule back.
    vAtualizandoCheck = true;
    const auto clear = qScopeGuard([this] { vAtualizandoCheck = false; });
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::chkAtivosClick()
{
    checkClick();
}

void TF_PesquisaGlobal7Report::chkInativosClick()
{
    checkClick();
}

void TF_PesquisaGlobal7Report::setEverySelection(int mode)
{
    if (!cdsMain->isOpen() || cdsMain->isEmpty())
        return;
    Field *sel = cdsMain->fieldByName(u"SEL"_s);
    const FixedColumnsModel *columns = cxGrid1->columns();
    // The current row is remembered by bookmark and restored after the loop. Bulk edit stays on
    // only while the loop runs, and the guard turns it off even if posting fails.
    const qsizetype remembered = cdsMain->bookmark();
    cxGrid1->setBulkEdit(true);
    const auto bulkEnd = qScopeGuard([this] { cxGrid1->setBulkEdit(false); });
    // Rows are visited in the grid's displayed order. dataSetRow maps each grid row to a 0-based
    // data set row, and setRecNo is 1-based, hence the + 1.
    for (int row = 0; row < columns->rowCount(); ++row) {
        cdsMain->setRecNo(columns->dataSetRow(row) + 1);
        cdsMain->edit();
        int value = 0;
        switch (Selection(mode)) {
        case Selection::All:
            value = 1;
            break;
        case Selection::None:
            value = 0;
            break;
        case Selection::Invert:
            // Example: SEL values 1, 0 and null become 0, 1 and 1.
            value = isZeroOrNull(sel->value()) ? 1 : 0;
            break;
        }
        sel->setValue(value);
        cdsMain->post();
    }
    cdsMain->gotoBookmark(remembered);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick()
{
    setEverySelection(int(Selection::All));
}

void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick()
{
    setEverySelection(int(Selection::None));
}

void TF_PesquisaGlobal7Report::b_InverterSelecaoClick()
{
    setEverySelection(int(Selection::Invert));
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1CustomDrawCell(QPainter *painter,
                                                                 QStyleOptionViewItem &option,
                                                                 const QModelIndex &index)
{
    QColor background = option.palette.color(QPalette::Base);
    if (option.state & QStyle::State_Selected) {
        background = SelectedBackground;
        option.palette.setColor(QPalette::Highlight, SelectedBackground);
        option.palette.setColor(QPalette::HighlightedText, Qt::white);
        option.palette.setColor(QPalette::Text, Qt::white);
    } else {
        // The hidden flag position holds the row's flag value. While the strip is shown, any
        // display text other than exactly "1", including an empty one, paints the row's text red.
        const QString flag = index.siblingAtColumn(FlagPosition).data(Qt::DisplayRole).toString();
        const bool inactive = flagStripShown() && flag != u"1";
        option.palette.setColor(QPalette::Text, inactive ? QColor(Qt::red) : QColor(Qt::black));
    }
    // The background is filled only when a painter is given. Unselected rows keep the palette's
    // Base colour.
    if (painter)
        painter->fillRect(option.rect, background);
}
