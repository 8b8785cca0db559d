// The multi-select search dialog on a plant database of the test's own: the statement
// each search builds and the rows it finds, the active-flag strip, the fixed grid
// positions, the multi-select answers, the selection buttons under a grid sort, the
// cell colours, and the parameter reset on every way out, failures included.
#include "search/searchfixture.h"

#include "data/clientdataset.h"
#include "search/fixedcolumnsgrid.h"
#include "search/fixedcolumnsmodel.h"
#include "search/tf_pesquisaglobal7report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A search's statement is a list of strings; these two markers are the entries placed just before
// and just after the WHERE line, as the expected lists below show.
const QString Where = SearchStatement::WhereMarker;
const QString OrderBy = SearchStatement::OrderByMarker;

// Columns CODIGO, NOME, CIDADE; no flag column, and no word that turns the flag strip on.
const QString Plain = u"SELECT CODIGO, NOME, CIDADE FROM item_pesq ORDER BY CODIGO"_s;
// SEL first, the flag column last.
const QString Multi = u"SELECT 0 AS SEL, CODIGO, NOME, ATIVO FROM item_pesq ORDER BY CODIGO"_s;

// What Open answered: "nothing" or the texts in brackets, separated by "|".
QString answerText(const std::optional<QStringList> &answer)
{
    // An empty optional gives "nothing", while an empty list gives "[]", so a multi-select answer
    // with no ticks stays distinct from no answer; {"2","5"} gives "[2|5]".
    return answer ? u"["_s + answer->join(u'|') + u']' : u"nothing"_s;
}

} // namespace

// One fixture and one table serve every slot, but each slot gets a new dialog, so grid, search
// text and parameters never carry over between slots; within one slot the same dialog is opened
// several times.
class TestPesquisaGlobal7Report : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowHasItsControlsAndDefaults();
    void firstSearchBuildsTheStatementAndFindsTheRows_data();
    void firstSearchBuildsTheStatementAndFindsTheRows();
    void searchFromTheButtonAppliesTheSingleRowRule();
    void enterInTheSearchTextSearchesOnceAndKeepsTheFocus();
    void activeFlagStripFiltersByTheCheckBoxes();
    void flagColumnThatIsNotLastStaysVisibleAndHidesTheLastDataColumn();
    void flagColumnMissingFromTheResultIsReportedBySearch();
    void gridShowsTheColumnsOfEachCall();
    void tooManyColumnsReturnNothingAndSayWhy_data();
    void tooManyColumnsReturnNothingAndSayWhy();
    void failureInsideOpenIsShownResetsAndReturnsNothing_data();
    void failureInsideOpenIsShownResetsAndReturnsNothing();
    void cancelResetsTheParametersAndTheNextCallRunsAnEmptyQuery();
    void multiSelectReturnsTheTickedRowsInResultOrder();
    void multiSelectWithOneRowReturnsItTickedOrNot();
    void doubleClickReturnsThatRowWithTheTickedOnes();
    void spaceTogglesTheTicksOfTheCurrentAndSelectedRows_data();
    void spaceTogglesTheTicksOfTheCurrentAndSelectedRows();
    void tickShowsOnTheHighlightedRow();
    void selectAllNoneAndInvertFollowTheGridSort();
    void cellColoursMarkSelectedAndInactiveRows();
    void secondCallKeepsTheSearchTextFullySelected();
    void singleModeReturnsTheCurrentRowOfTheChosenColumn();

private:
    // Opens the dialog; once it is shown and its first search ran, calls `drive` (unless
    // the first search closed it). The dialog is cancelled after 10 s whatever happens.
    std::optional<QStringList> openDriven(const std::function<void()> &drive = {});
    // Texts of grid position `position`, in the grid's row order.
    QStringList gridColumn(int position) const;
    // Titles of the grid positions that are shown, left to right.
    QStringList shownTitles() const;
    // Ticks or unticks grid row `row` with a click on its check box.
    void clickCheckBox(int row);
    QString scalarText(const QString &sql);

    // Holds the database connection and collects every message the dialog shows; tests compare it
    // to an exact list or count, so it is cleared before each slot.
    SearchFixture m_fixture;
    // Built in init and destroyed in cleanup; the public widgets and parameters reached through it
    // are read after Open returns, so it must outlive each openDriven call.
    std::unique_ptr<TF_PesquisaGlobal7Report> m_dialog;
    // Becomes true only when openDriven's poll has run the drive; it stays false when the first
    // search closed the dialog or Open returned before showing it, which tests use to tell the
    // single-row close from a dialog that stayed.
    bool m_driven = false;
};

// Six rows: ATIVO is 0 only for codes 3 and 5, row 4's name holds an apostrophe, rows 5 and 6 hold
// accented letters and row 6 is lower case; the expected codes throughout the file are traced from
// these values.
void TestPesquisaGlobal7Report::initTestCase()
{
    m_fixture.start();
    m_fixture.exec(u"CREATE TABLE item_pesq (CODIGO NUMBER(6,0), NOME VARCHAR2(60), CIDADE VARCHAR2(60),"
                   " ATIVO NUMBER(1,0), SITUACAO NUMBER(1,0))"_s);
    m_fixture.exec(uR"(INSERT INTO item_pesq VALUES
        (1, 'ALCATRA', 'Campo Grande', 1, 1),
        (2, 'PICANHA', 'Goiânia', 1, 0),
        (3, 'MAMINHA', 'Cuiabá', 0, 1),
        (4, 'D''AVILA', 'São Paulo', 1, 1),
        (5, 'AÇOUGUE', 'Açailândia', 0, 0),
        (6, 'picanha suína', 'Itajaí', 1, 1))"_s);
}

void TestPesquisaGlobal7Report::cleanupTestCase()
{
    m_fixture.stop();
}

// A new dialog per slot starts from the parameter defaults checked in the first test, and clearing
// the messages lets each slot count only its own.
void TestPesquisaGlobal7Report::init()
{
    m_dialog = std::make_unique<TF_PesquisaGlobal7Report>();
    m_fixture.messages.clear();
    m_driven = false;
}

void TestPesquisaGlobal7Report::cleanup()
{
    m_dialog.reset();
}

// Open returns only once the dialog is closed, so all driving happens from timers that fire inside
// it; both timers and the lambdas' captures live on this frame until Open returns.
std::optional<QStringList> TestPesquisaGlobal7Report::openDriven(const std::function<void()> &drive)
{
    // Cleared again here because one slot may call openDriven several times and must read each
    // call's own result.
    m_driven = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Ticks before the dialog is shown are ignored, and so are ticks after the drive ran,
        // which can still arrive while the drive's own event processing runs.
        if (m_driven || !m_dialog->isVisible())
            return;
        // The first search is queued by the show; let it run (and perhaps close) first.
        QCoreApplication::sendPostedEvents(m_dialog.get(), QEvent::MetaCall);
        // If the first search found exactly one row, the dialog has closed by now and the drive
        // must not run.
        if (!m_dialog->isVisible())
            return;
        // Set and stopped before calling the drive, because clicks and waits inside it process
        // events and could fire this timer again and start a second drive.
        m_driven = true;
        poll.stop();
        if (drive)
            drive();
    });
    // A failed QCOMPARE or QVERIFY inside a drive only leaves the lambda, so the dialog would stay
    // open; after 10 s this rejects it so Open still returns.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [&] {
        if (m_dialog->isVisible())
            m_dialog->reject();
    });
    poll.start();
    deadline.start(10000);
    return m_dialog->Open();
}

// Reads through the grid's model, so the order is the grid's row order, which follows a header
// sort; a model with no rows gives an empty list.
QStringList TestPesquisaGlobal7Report::gridColumn(int position) const
{
    const QAbstractItemModel *model = m_dialog->cxGrid1->model();
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, position).data().toString();
    return texts;
}

// Walks the fixed grid positions rather than the result's columns; in multi-select the check-box
// position has an empty title, and a hidden flag position is left out.
QStringList TestPesquisaGlobal7Report::shownTitles() const
{
    QStringList titles;
    const FixedColumnsGrid *grid = m_dialog->cxGrid1;
    for (int p = 0; p < TF_PesquisaGlobal7Report::GridPositions; ++p) {
        if (!grid->isColumnHidden(p))
            titles << grid->model()->headerData(p, Qt::Horizontal).toString();
    }
    return titles;
}

// Position 0 holds the check box in multi-select; clicking its indicator toggles the tick without
// a double-click or a keyboard action.
void TestPesquisaGlobal7Report::clickCheckBox(int row)
{
    FixedColumnsGrid *grid = m_dialog->cxGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QStyleOptionButton box;
    // A default option only gives the indicator's size; the x is then the cell's left edge plus 3,
    // plus half the indicator's width, plus 1, which lands on the indicator's middle.
    const QRect indicator = grid->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, grid);
    // The item view puts the check box at the cell's left, centred vertically.
    const QPoint at(cell.left() + 3 + indicator.width() / 2 + 1, cell.center().y());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}

QString TestPesquisaGlobal7Report::scalarText(const QString &sql)
{
    Query q(&m_fixture.connection());
    q.setSql(sql);
    q.open();
    const QString text = q.eof() ? u"<none>"_s : q.value(0).toString();
    q.close();
    return text;
}

// Checks the vertical stack: a 37 px toolbar, a 57 px panel under it, the grid from 94 down to the
// 25 px selection strip, and the strip ending on the window's last row.
void TestPesquisaGlobal7Report::windowHasItsControlsAndDefaults()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    QCOMPARE(d.objectName(), u"F_PesquisaGlobal7Report"_s);
    QCOMPARE(d.windowTitle(), u"Pesquisa "_s);
    QCOMPARE(d.size(), QSize(526, 380));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.ToolBar->height(), 37);
    QCOMPARE(d.Panel1->height(), 57);
    QCOMPARE(d.Panel1->y(), 37);
    QCOMPARE(d.pnlMultiplasSelecao->height(), 25);
    QCOMPARE(d.pnlMultiplasSelecao->geometry().bottom(), d.height() - 1);
    QCOMPARE(d.cxGrid1->geometry().top(), 37 + 57);
    QCOMPARE(d.cxGrid1->geometry().bottom() + 1, d.pnlMultiplasSelecao->y());
    QVERIFY(d.pnlAtivo->geometry().top() > d.Word_Search->geometry().bottom());
    QVERIFY(d.RadioMaiuscula->x() > d.Word_Search->geometry().right());
    QCOMPARE(d.chkAtivos->text(), u"Ativos"_s);
    QCOMPARE(d.chkInativos->text(), u"Inativos"_s);
    QVERIFY(d.chkAtivos->isChecked());
    QVERIFY(!d.chkInativos->isChecked());
    QCOMPARE(d.b_SelecionarTodos->toolTip(), u"Selecionar Todos"_s);
    QCOMPARE(d.b_DesmarcarTodos->toolTip(), u"Desmarcar Todos"_s);
    QCOMPARE(d.b_InverterSelecao->toolTip(), u"Inverter Seleção"_s);
    QVERIFY(!d.b_SelecionarTodos->icon().isNull());
    // Eleven fixed positions, with the last one hidden; other tests show the flag column bound
    // there.
    QCOMPARE(d.cxGrid1->model()->columnCount(), 11);
    QVERIFY(d.cxGrid1->isColumnHidden(10));
    QCOMPARE(d.cxGrid1->columnWidth(0), 41);
    QCOMPARE(d.ComboBox2->count(), 9);
    d.hide();

    // These are the parameter defaults that every way out of Open restores; the dialog's own
    // ResultField is a separate field that is not reset.
    const TParametrosPesquisa &p = d.parametrosPesquisa;
    QVERIFY(p.Sql.isEmpty());
    QCOMPARE(p.ResultField.toInt(), 1);
    QCOMPARE(p.DefaultField.toInt(), 2);
    QCOMPARE(p.DefaultOperator.toInt(), 3);
    QVERIFY(p.nomeCampoAtivo.isEmpty());
    QCOMPARE(p.Style, pgWordSearch);
    QVERIFY(!p.utilizaMultiplasSelecao);
    QCOMPARE(d.ResultField, 0);
    QVERIFY(!d.vAtualizandoCheck);
}

void TestPesquisaGlobal7Report::firstSearchBuildsTheStatementAndFindsTheRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("caseOption");
    QTest::addColumn<QString>("whereLine");
    // Codes the grid shows when two or more rows stay; the answer when one row closes it.
    QTest::addColumn<QStringList>("codes");

    // A 10,000-character text, checked to appear whole and unchanged inside the WHERE literal.
    const QString x10k(10000, u'x');
    // Operator 3 wraps the text in '%...%' and upper-cases both sides, so "pic" matches PICANHA
    // (2) and "picanha suína" (6).
    QTest::addRow("contains, upper case") << u"pic"_s << 2 << 3 << u"upper"_s
        << uR"(WHERE Upper("NOME") LIKE '%PIC%')"_s << QStringList{u"2"_s, u"6"_s};
    // Operator 1 puts '%' after the text; with case left as it is, only row 6's lower-case name
    // starts with "pic", and that single row closes the dialog with its code.
    QTest::addRow("starts, identical: one row closes at once") << u"pic"_s << 2 << 1 << u"identical"_s
        << uR"(WHERE "NOME" LIKE 'pic%')"_s << QStringList{u"6"_s};
    // Operator 2 puts '%' before the text; lower-cased, "nha" ends "picanha" (2) and "maminha"
    // (3), but not "picanha suína".
    QTest::addRow("ends, lower case") << u"NHA"_s << 2 << 2 << u"lower"_s
        << uR"(WHERE Lower("NOME") LIKE '%nha')"_s << QStringList{u"2"_s, u"3"_s};
    // Operator 4 is an equality, and the apostrophe is doubled so the literal holds "D'AVILA" and
    // matches row 4 alone.
    QTest::addRow("apostrophe") << u"d'avila"_s << 2 << 4 << u"upper"_s
        << uR"(WHERE Upper("NOME") = 'D''AVILA')"_s << QStringList{u"4"_s};
    // The quote is doubled, so the whole text stays inside one literal; nothing matches, and the
    // table still has six rows afterwards.
    QTest::addRow("statement in the text") << u"'; drop table item_pesq; --"_s << 2 << 3 << u"identical"_s
        << uR"(WHERE "NOME" LIKE '%''; drop table item_pesq; --%')"_s << QStringList{};
    // "%" and "_" are not escaped, so they keep their LIKE meaning: '%%%' matches every name.
    QTest::addRow("percent keeps its LIKE meaning") << u"%"_s << 2 << 3 << u"upper"_s
        << uR"(WHERE Upper("NOME") LIKE '%%%')"_s
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    QTest::addRow("underscore keeps its LIKE meaning") << u"_"_s << 3 << 1 << u"identical"_s
        << uR"(WHERE "CIDADE" LIKE '_%')"_s
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    // An empty text with "=" compares to '' and finds no row, but with "contains" it gives '%%',
    // which matches all six rows.
    QTest::addRow("empty text with = finds nothing") << QString() << 2 << 4 << u"upper"_s
        << uR"(WHERE Upper("NOME") = '')"_s << QStringList{};
    QTest::addRow("empty text contained in every name") << QString() << 2 << 3 << u"upper"_s
        << uR"(WHERE Upper("NOME") LIKE '%%')"_s
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    // Surrounding blanks are removed before the literal is built, so "  alca  " becomes 'ALCA%'.
    QTest::addRow("blanks trimmed") << u"  alca  "_s << 2 << 1 << u"upper"_s
        << uR"(WHERE Upper("NOME") LIKE 'ALCA%')"_s << QStringList{u"1"_s};
    QTest::addRow("10,000 characters") << x10k << 2 << 4 << u"identical"_s
        << uR"(WHERE "NOME" = ')"_s + x10k + u"'"_s << QStringList{};
    // Upper and Lower change accented letters too: "açougue" becomes 'AÇOUGUE' and "GOIÂ" becomes
    // 'goiâ'.
    QTest::addRow("accented letters, upper case") << u"açougue"_s << 2 << 3 << u"upper"_s
        << uR"(WHERE Upper("NOME") LIKE '%AÇOUGUE%')"_s << QStringList{u"5"_s};
    QTest::addRow("accented letters, lower case") << u"GOIÂ"_s << 3 << 1 << u"lower"_s
        << uR"(WHERE Lower("CIDADE") LIKE 'goiâ%')"_s << QStringList{u"2"_s};
    // Operators 5 to 9 are <, <=, >, >= and <>; the text stays a quoted literal even for the
    // numeric CODIGO, and the expected codes follow from numbers 1 to 6.
    QTest::addRow("<") << u"3"_s << 1 << 5 << u"identical"_s
        << uR"(WHERE "CODIGO" < '3')"_s << QStringList{u"1"_s, u"2"_s};
    QTest::addRow("<=") << u"3"_s << 1 << 6 << u"identical"_s
        << uR"(WHERE "CODIGO" <= '3')"_s << QStringList{u"1"_s, u"2"_s, u"3"_s};
    QTest::addRow(">") << u"4"_s << 1 << 7 << u"identical"_s
        << uR"(WHERE "CODIGO" > '4')"_s << QStringList{u"5"_s, u"6"_s};
    QTest::addRow(">=") << u"5"_s << 1 << 8 << u"identical"_s
        << uR"(WHERE "CODIGO" >= '5')"_s << QStringList{u"5"_s, u"6"_s};
    QTest::addRow("<>") << u"3"_s << 1 << 9 << u"identical"_s
        << uR"(WHERE "CODIGO" <> '3')"_s << QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s, u"6"_s};
}

// One expected code means the first search closed the dialog before the drive; none, or two or
// more, means it stayed open and the drive read the grid and then cancelled.
void TestPesquisaGlobal7Report::firstSearchBuildsTheStatementAndFindsTheRows()
{
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(int, op);
    QFETCH(QString, caseOption);
    QFETCH(QString, whereLine);
    QFETCH(QStringList, codes);

    TF_PesquisaGlobal7Report &d = *m_dialog;
    // The text and case option are set before Open because the first search runs as soon as the
    // dialog is shown.
    d.Word_Search->setText(text);
    (caseOption == u"upper" ? d.RadioMaiuscula
     : caseOption == u"lower" ? d.RadioMinuscula
                              : d.RadioIdentico)->setChecked(true);
    d.parametrosPesquisa.Sql = Plain;
    d.parametrosPesquisa.DefaultField = field;
    d.parametrosPesquisa.DefaultOperator = op;

    QStringList shown;
    const std::optional<QStringList> answer = openDriven([&] {
        shown = gridColumn(1);
        // The dataset's record number counts from 1 and the grid row from 0; with no rows they are
        // 0 and -1.
        QCOMPARE(d.cdsMain->recNo(), shown.isEmpty() ? 0 : 1);
        QCOMPARE(d.cxGrid1->currentIndex().row(), shown.isEmpty() ? -1 : 0);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QVERIFY2(m_fixture.messages.isEmpty(), qPrintable(m_fixture.messages.join(u'\n')));
    // With no flag column the list stops after the closing marker, with no entry for the flag
    // condition.
    QCOMPARE(d.query->sql(), (QStringList{u"SELECT T.*  FROM ("_s, Plain, u") T "_s, Where, whereLine, OrderBy}));
    if (codes.size() == 1) {
        QVERIFY2(!m_driven, qPrintable(shown.join(u',')));
        QCOMPARE(answerText(answer), answerText(codes));
    } else {
        QVERIFY(m_driven);
        QCOMPARE(answerText(answer), u"nothing"_s);
        QCOMPARE(shown, codes);
    }
    // The table still has six rows after every search.
    QCOMPARE(scalarText(u"SELECT count(*) FROM item_pesq"_s), u"6"_s);
}

// The first search with "a" contains-matches all six names; the button search then applies the
// same one-row rule as the first search, staying on two rows and closing on one.
void TestPesquisaGlobal7Report::searchFromTheButtonAppliesTheSingleRowRule()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.parametrosPesquisa.Sql = Plain;
    d.Word_Search->setText(u"a"_s);
    QStringList afterTwo;
    int currentAfterTwo = -1;
    const auto answer = openDriven([&] {
        QCOMPARE(gridColumn(1).size(), 6);
        d.Word_Search->setText(u"picanha"_s);
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        // Two rows: the dialog stays, on the first of them.
        QVERIFY(d.isVisible());
        afterTwo = gridColumn(1);
        currentAfterTwo = d.cxGrid1->currentIndex().row();
        d.Word_Search->setText(u"alcatra"_s);
        // "alcatra" finds only row 1, so the dialog closes inside this click and Open answers with
        // its code.
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
    });
    QCOMPARE(afterTwo, (QStringList{u"2"_s, u"6"_s}));
    QCOMPARE(currentAfterTwo, 0);
    QCOMPARE(answerText(answer), u"[1]"_s);
    QVERIFY(m_fixture.messages.isEmpty());
}

// Enter in the search text must run one search and leave the focus in the text; Escape there then
// cancels.
void TestPesquisaGlobal7Report::enterInTheSearchTextSearchesOnceAndKeepsTheFocus()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.parametrosPesquisa.Sql = Plain;
    d.Word_Search->clear();
    int opens = 0;
    QWidget *focusAfterEnter = nullptr;
    QStringList rows;
    const auto answer = openDriven([&] {
        // Connected only after the first search, so only the dataset openings caused by Enter are
        // counted.
        const auto counting = connect(d.cdsMain, &ClientDataSet::dataSetChanged, this, [&] {
            if (d.cdsMain->isOpen())
                ++opens;
        });
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.Word_Search->setFocus();
        QTest::keyClicks(d.Word_Search, u"nha"_s);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        rows = gridColumn(1);
        focusAfterEnter = d.focusWidget();
        // Disconnected before Escape so that closing the dialog adds nothing to the count.
        disconnect(counting);
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
    });
    // One search: the base statement and the filtered one.
    QCOMPARE(opens, 2);
    QCOMPARE(rows, (QStringList{u"2"_s, u"3"_s, u"6"_s}));
    QCOMPARE(focusAfterEnter, d.Word_Search);
    QCOMPARE(answerText(answer), u"nothing"_s);
}

void TestPesquisaGlobal7Report::activeFlagStripFiltersByTheCheckBoxes()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    // ATIVO named in the query and no flag column given: the strip comes on by itself.
    d.parametrosPesquisa.Sql = u"SELECT CODIGO, NOME, ATIVO FROM item_pesq ORDER BY CODIGO"_s;
    d.Word_Search->clear();
    struct Step {
        QStringList statementTail;
        QStringList codes;
    };
    QList<Step> steps;
    QString flagName;
    bool stripShown = false;
    QStringList searchList;
    auto record = [&] {
        // Entries from the fourth on are kept: marker, WHERE line, marker and the flag condition.
        steps << Step{d.query->sql().mid(3), gridColumn(1)};
    };
    const auto answer = openDriven([&] {
        flagName = d.parametrosPesquisa.nomeCampoAtivo;
        stripShown = d.pnlAtivo->isVisible();
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            searchList << d.ComboBox1->itemText(i);
        record();                                             // Ativos only (the show's default)
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);     // both
        record();
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);       // Inativos only
        record();
        d.Word_Search->setText(u"MAMI"_s);
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);     // neither: a message, no search
        record();
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);     // Inativos only, one row: stays open
        record();
        QVERIFY(d.isVisible());
        QVERIFY(!d.vAtualizandoCheck);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(answerText(answer), u"nothing"_s);
    QVERIFY(stripShown);
    QCOMPARE(flagName, u"ATIVO"_s);
    // The flag column is not offered as a search field.
    QCOMPARE(searchList, (QStringList{u"CODIGO"_s, u"NOME"_s}));
    // The flag column the dialog found for itself is cleared again when the call ends.
    QCOMPARE(d.parametrosPesquisa.nomeCampoAtivo, QString());
    QCOMPARE(steps.size(), 5);
    const QString all = uR"(WHERE Upper("NOME") LIKE '%%')"_s;
    QCOMPARE(steps[0].statementTail, (QStringList{Where, all, OrderBy, uR"(AND "ATIVO" = 1)"_s}));
    QCOMPARE(steps[0].codes, (QStringList{u"1"_s, u"2"_s, u"4"_s, u"6"_s}));
    // With both boxes ticked the flag entry is an empty string rather than missing, and all six
    // rows come back.
    QCOMPARE(steps[1].statementTail, (QStringList{Where, all, OrderBy, QString()}));
    QCOMPARE(steps[1].codes, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
    QCOMPARE(steps[2].statementTail, (QStringList{Where, all, OrderBy, uR"(AND "ATIVO" = 0)"_s}));
    QCOMPARE(steps[2].codes, (QStringList{u"3"_s, u"5"_s}));
    // With neither box ticked no search ran, so the statement and rows still match the previous
    // step and only the message is added.
    QCOMPARE(steps[3].statementTail, steps[2].statementTail);
    QCOMPARE(steps[3].codes, steps[2].codes);
    QCOMPARE(m_fixture.messages, QStringList{u"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"_s});
    // A check-box search that finds one row (MAMINHA, code 3) leaves the dialog open, unlike a
    // button search.
    QCOMPARE(steps[4].statementTail,
             (QStringList{Where, uR"(WHERE Upper("NOME") LIKE '%MAMI%')"_s, OrderBy, uR"(AND "ATIVO" = 0)"_s}));
    QCOMPARE(steps[4].codes, QStringList{u"3"_s});
}

// A flag column given explicitly in mid-list keeps its grid position and is also bound to the
// hidden last position, while the last data column, CIDADE, drops out of the shown titles.
void TestPesquisaGlobal7Report::flagColumnThatIsNotLastStaysVisibleAndHidesTheLastDataColumn()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.parametrosPesquisa.Sql = u"SELECT CODIGO, SITUACAO, NOME, CIDADE FROM item_pesq ORDER BY CODIGO"_s;
    d.parametrosPesquisa.nomeCampoAtivo = u"SITUACAO"_s;
    // DefaultField counts in the search list, not in the select list: 2 chooses NOME, while the
    // select list's second column is SITUACAO.
    d.parametrosPesquisa.DefaultField = 2;
    d.Word_Search->clear();
    QStringList titles, searchList, tail;
    QString current;
    const auto answer = openDriven([&] {
        titles = shownTitles();
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            searchList << d.ComboBox1->itemText(i);
        current = d.ComboBox1->currentText();
        // Entry 7 is the only remaining one here: the flag condition for the default "Ativos".
        tail = d.query->sql().mid(6);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(answerText(answer), u"nothing"_s);
    QCOMPARE(titles, (QStringList{u"CODIGO"_s, u"SITUACAO"_s, u"NOME"_s}));
    QCOMPARE(searchList, (QStringList{u"CODIGO"_s, u"NOME"_s, u"CIDADE"_s}));
    QCOMPARE(current, u"NOME"_s);
    QCOMPARE(tail, QStringList{uR"(AND "SITUACAO" = 1)"_s});
    QCOMPARE(d.cxGrid1->columns()->boundField(10), u"SITUACAO"_s);
}

// The strip comes on from a word in the statement, so the search must report that the result lacks
// the flag column; the grid stays empty, the dialog stays open, and exactly one message is shown.
void TestPesquisaGlobal7Report::flagColumnMissingFromTheResultIsReportedBySearch()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    // The word turns the strip on; the result has no such column.
    d.parametrosPesquisa.Sql = u"SELECT CODIGO, NOME FROM item_pesq WHERE NOME <> 'INATIVO'"_s;
    d.Word_Search->clear();
    QStringList rows;
    bool stripShown = false;
    const auto answer = openDriven([&] {
        stripShown = d.pnlAtivo->isVisible();
        rows = gridColumn(1);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(answerText(answer), u"nothing"_s);
    QVERIFY(stripShown);
    QCOMPARE(rows, QStringList{});
    QCOMPARE(m_fixture.messages,
             QStringList{u"A coluna de situação ATIVO não está no resultado da pesquisa."_s});
}

void TestPesquisaGlobal7Report::gridShowsTheColumnsOfEachCall()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    QStringList titles;
    bool stretched = false;
    d.parametrosPesquisa.Sql = u"SELECT CODIGO, NOME FROM item_pesq"_s;
    // With two columns, position 1 is stretched to fill the grid.
    openDriven([&] {
        titles = shownTitles();
        stretched = d.cxGrid1->horizontalHeader()->sectionResizeMode(1) == QHeaderView::Stretch;
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(titles, (QStringList{u"CODIGO"_s, u"NOME"_s}));
    QVERIFY(stretched);

    int firstWidth = 0;
    // Aliases become the titles; with five columns, position 1 is no longer stretched and keeps a
    // width of at least 50.
    d.parametrosPesquisa.Sql = u"SELECT CODIGO C, NOME N, CIDADE, CODIGO * 2 DOBRO, NOME || '!' GRITO FROM item_pesq"_s;
    openDriven([&] {
        titles = shownTitles();
        stretched = d.cxGrid1->horizontalHeader()->sectionResizeMode(1) == QHeaderView::Stretch;
        firstWidth = d.cxGrid1->columnWidth(1);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(titles, (QStringList{u"C"_s, u"N"_s, u"CIDADE"_s, u"DOBRO"_s, u"GRITO"_s}));
    QVERIFY(!stretched);
    QVERIFY(firstWidth >= 50);

    // Multi-select: the selection column first, 41 px and untitled; the flag hidden at 10.
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    bool stripShown = false;
    // SEL and ATIVO sit at positions 0 and 10, so the shown titles are an empty one for the check
    // boxes, then CODIGO and NOME.
    openDriven([&] {
        titles = shownTitles();
        stripShown = d.pnlMultiplasSelecao->isVisible();
        QCOMPARE(d.cxGrid1->columnWidth(0), 41);
        QCOMPARE(d.cxGrid1->columns()->boundField(0), u"SEL"_s);
        QCOMPARE(d.cxGrid1->columns()->boundField(10), u"ATIVO"_s);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(titles, (QStringList{QString(), u"CODIGO"_s, u"NOME"_s}));
    QVERIFY(stripShown);

    // Single mode again: no selection strip, no check box column.
    d.parametrosPesquisa.Sql = u"SELECT NOME FROM item_pesq"_s;
    openDriven([&] {
        titles = shownTitles();
        stripShown = d.pnlMultiplasSelecao->isVisible();
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(titles, QStringList{u"NOME"_s});
    QVERIFY(!stripShown);
    QVERIFY(m_fixture.messages.isEmpty());
}

void TestPesquisaGlobal7Report::tooManyColumnsReturnNothingAndSayWhy_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("fits");
    QTest::addRow("single mode, 10 columns") << false << 10 << true;
    QTest::addRow("single mode, 11 columns") << false << 11 << false;
    // Multi-select allows one more column because SEL takes position 0, so at most ten data
    // columns fit in either mode.
    QTest::addRow("multi-select, 11 columns") << true << 11 << true;
    QTest::addRow("multi-select, 12 columns") << true << 12 << false;
}

void TestPesquisaGlobal7Report::tooManyColumnsReturnNothingAndSayWhy()
{
    QFETCH(bool, multi);
    QFETCH(int, columns);
    QFETCH(bool, fits);
    // Every column is CODIGO under a new alias numbered by the list's current size, so the names
    // stay unique.
    QStringList list = multi ? QStringList{u"0 sel"_s} : QStringList{};
    while (list.size() < columns)
        list << u"codigo c%1"_s.arg(list.size());
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->setText(u"4"_s);
    d.parametrosPesquisa.Sql = u"SELECT "_s + list.join(u", "_s) + u" FROM item_pesq"_s;
    d.parametrosPesquisa.utilizaMultiplasSelecao = multi;
    // The first search field is CODIGO, and "contains 4" matches only row 4, so a call that fits
    // closes at once with "[4]" in both modes.
    d.parametrosPesquisa.DefaultField = 1;
    const auto answer = openDriven();
    if (fits) {
        QCOMPARE(answerText(answer), u"[4]"_s);
        QVERIFY(m_fixture.messages.isEmpty());
    } else {
        QCOMPARE(answerText(answer), u"nothing"_s);
        QVERIFY(!m_driven);
        QCOMPARE(m_fixture.messages.size(), 1);
        // The message gives the column count, the drive never ran, and the parameters are reset
        // even though Open never showed a grid.
        QVERIFY2(m_fixture.messages[0].contains(u"%1 colunas"_s.arg(columns)), qPrintable(m_fixture.messages[0]));
        QVERIFY(!d.parametrosPesquisa.utilizaMultiplasSelecao);
        QVERIFY(d.parametrosPesquisa.Sql.isEmpty());
    }
}

void TestPesquisaGlobal7Report::failureInsideOpenIsShownResetsAndReturnsNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("resultField");
    QTest::addColumn<QString>("message");
    QTest::addRow("statement the server rejects") << u"SELECT * FROM no_such_table"_s << 0
                                                   << u"no_such_table"_s;
    // Two columns hold indexes 0 and 1, so return column 2 is past the end; the message names it
    // counting from 1, as 3.
    QTest::addRow("returned column beyond the result") << u"SELECT CODIGO, NOME FROM item_pesq"_s << 2
                                                        << u"coluna de retorno 3"_s;
}

void TestPesquisaGlobal7Report::failureInsideOpenIsShownResetsAndReturnsNothing()
{
    QFETCH(QString, sql);
    QFETCH(int, resultField);
    QFETCH(QString, message);
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->setText(u"alcatra"_s);
    d.ResultField = resultField;
    d.parametrosPesquisa.Sql = sql;
    // Style is set away from its default so that its reset to pgWordSearch can be seen.
    d.parametrosPesquisa.Style = pgSingle;
    d.parametrosPesquisa.utilizaMultiplasSelecao = false;
    const auto answer = openDriven();
    QCOMPARE(answerText(answer), u"nothing"_s);
    QCOMPARE(m_fixture.messages.size(), 1);
    QVERIFY2(m_fixture.messages[0].contains(message), qPrintable(m_fixture.messages[0]));
    QVERIFY(d.parametrosPesquisa.Sql.isEmpty());
    QCOMPARE(d.parametrosPesquisa.Style, pgWordSearch);
    // After a failure the dataset is closed, no override cursor is left, and the dialog's own
    // ResultField keeps its value while the parameters go back to their defaults.
    QVERIFY(!d.cdsMain->isOpen());
    QCOMPARE(d.ResultField, resultField);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// Every parameter is set away from its default, then Escape on the grid cancels; each one must
// come back to the values the first test checks.
void TestPesquisaGlobal7Report::cancelResetsTheParametersAndTheNextCallRunsAnEmptyQuery()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    d.parametrosPesquisa.DefaultOperator = 4;
    d.parametrosPesquisa.DefaultField = 1;
    d.parametrosPesquisa.ResultField = 2;
    const auto cancelled = openDriven([&] {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(d.cxGrid1, Qt::Key_Escape);
    });
    QCOMPARE(answerText(cancelled), u"nothing"_s);
    QVERIFY(m_fixture.messages.isEmpty());
    const TParametrosPesquisa &p = d.parametrosPesquisa;
    QVERIFY(p.Sql.isEmpty());
    QVERIFY(!p.utilizaMultiplasSelecao);
    QCOMPARE(p.DefaultOperator.toInt(), 3);
    QCOMPARE(p.DefaultField.toInt(), 2);
    QCOMPARE(p.ResultField.toInt(), 1);

    // Nothing filled in again: the statement wraps an empty query text, which fails.
    const auto next = openDriven();
    QCOMPARE(answerText(next), u"nothing"_s);
    QVERIFY(!m_driven);
    QCOMPARE(d.query->sql().mid(0, 3), (QStringList{u"SELECT T.*  FROM ("_s, QString(), u") T "_s}));
    QCOMPARE(m_fixture.messages.size(), 1);
}

void TestPesquisaGlobal7Report::multiSelectReturnsTheTickedRowsInResultOrder()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    // Both flags, so every row is there.
    QList<bool> ticks;
    const auto answer = openDriven([&] {
        // Ticking "Inativos" as well shows all six rows, so grid row r holds code r + 1.
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);
        QCOMPARE(gridColumn(1).size(), 6);
        // Grid rows 4 and 1 (codes 5 and 2) stay ticked; row 2 is ticked and unticked again.
        clickCheckBox(4);
        clickCheckBox(1);
        clickCheckBox(2);
        clickCheckBox(2);  // unticked again
        for (int r = 0; r < 6; ++r)
            ticks << (d.cxGrid1->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    QCOMPARE(ticks, (QList<bool>{false, true, false, false, true, false}));
    QCOMPARE(answerText(answer), u"[2|5]"_s);
    QVERIFY(m_fixture.messages.isEmpty());

    // Several rows, none ticked: an empty list, which is not nothing.
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const auto none = openDriven([&] { QTest::mouseClick(d.B_OK, Qt::LeftButton); });
    QCOMPARE(answerText(none), u"[]"_s);
}

// A multi-select call with one row behaves differently depending on the trigger: a first search on
// show closes at once, a search from a check box keeps the dialog open, and OK returns that row
// whether it is ticked or not.
void TestPesquisaGlobal7Report::multiSelectWithOneRowReturnsItTickedOrNot()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->setText(u"maminha"_s);
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    d.parametrosPesquisa.DefaultField = 2;  // NOME, after SEL and the flag leave the list
    // MAMINHA is inactive: with "Ativos" alone nothing; both boxes show its one row,
    // which a check-box click never accepts by itself.
    const auto answer = openDriven([&] {
        QCOMPARE(d.ComboBox1->currentText(), u"NOME"_s);
        QCOMPARE(gridColumn(1), QStringList{});
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);
        QCOMPARE(gridColumn(1), QStringList{u"3"_s});
        QVERIFY(d.isVisible());
        QCOMPARE(d.cxGrid1->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    QCOMPARE(answerText(answer), u"[3]"_s);

    // The first search on show finding one row closes the dialog with it.
    d.Word_Search->setText(u"alcatra"_s);
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    d.parametrosPesquisa.DefaultField = 2;
    // The return index counts data columns and skips SEL, so 1 picks NOME in this statement.
    d.ResultField = 1;
    const auto atOnce = openDriven();
    QVERIFY(!m_driven);
    QCOMPARE(answerText(atOnce), u"[ALCATRA]"_s);
}

// A double-click answers with the clicked row plus every ticked row, in result order.
void TestPesquisaGlobal7Report::doubleClickReturnsThatRowWithTheTickedOnes()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const auto answer = openDriven([&] {
        QCOMPARE(gridColumn(1), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"6"_s}));
        // Grid rows 3 and 0 hold codes 6 and 1; the click on row 2 (code 4) first makes it
        // current.
        clickCheckBox(3);
        clickCheckBox(0);
        FixedColumnsGrid *grid = d.cxGrid1;
        const QPoint at = grid->visualRect(grid->model()->index(2, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    });
    QCOMPARE(answerText(answer), u"[1|4|6]"_s);
}

// Traces on rows 1, 2, 4, 6: "t1s" from row 1 ticks code 2, selects codes 2 and 4 with code 4
// current and unticked, so Space ticks both; "tU1s" from row 2 ticks code 4, moves up and extends
// back so code 4 is current and ticked, so Space unticks both.
void TestPesquisaGlobal7Report::spaceTogglesTheTicksOfTheCurrentAndSelectedRows_data()
{
    // Keys after a click on grid row `clicked` (a data cell): "t" ticks the current row's box
    // with a click, "U" is Up, a digit is that many Shift+Down, "s" is Space.
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("ticked");
    QTest::addRow("current row") << 1 << u"s"_s << u"[2]"_s;
    QTest::addRow("current row twice") << 1 << u"ss"_s << u"[]"_s;
    QTest::addRow("three selected rows") << 0 << u"2s"_s << u"[1|2|4]"_s;
    QTest::addRow("three selected rows twice") << 0 << u"2ss"_s << u"[]"_s;
    // The current row (the last one reached) sets the state for all of them.
    QTest::addRow("mixed selection, current unticked") << 1 << u"t1s"_s << u"[2|4]"_s;
    QTest::addRow("mixed selection, current ticked") << 2 << u"tU1s"_s << u"[]"_s;
}

// Space must toggle the ticks without ever closing the dialog; the answer is then taken with OK.
void TestPesquisaGlobal7Report::spaceTogglesTheTicksOfTheCurrentAndSelectedRows()
{
    QFETCH(int, clicked);
    QFETCH(QString, keys);
    QFETCH(QString, ticked);
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    bool stayed = true;
    const auto answer = openDriven([&] {
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        FixedColumnsGrid *grid = d.cxGrid1;
        QCOMPARE(gridColumn(1), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"6"_s}));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(clicked, 2)).center());
        QTRY_VERIFY(grid->hasFocus());
        for (const QChar key : keys) {
            if (key == u't')
                clickCheckBox(grid->currentIndex().row());
            else if (key == u's')
                QTest::keyClick(d.windowHandle(), Qt::Key_Space);
            else if (key == u'U')
                QTest::keyClick(d.windowHandle(), Qt::Key_Up);
            else
                for (int i = 0; i < key.digitValue(); ++i)
                    QTest::keyClick(d.windowHandle(), Qt::Key_Down, Qt::ShiftModifier);
        }
        stayed = d.isVisible();
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    QVERIFY(stayed);
    QCOMPARE(answerText(answer), ticked);
}

// Row 0 is made current and selected, then its check box is sampled before and after Space.
void TestPesquisaGlobal7Report::tickShowsOnTheHighlightedRow()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    // Dark pixels inside the check box of grid row 0, painted as the highlighted row.
    QList<int> darkInBox;
    openDriven([&] {
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        FixedColumnsGrid *grid = d.cxGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QStyleOptionButton button;
        const QRect indicator = grid->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button, grid);
        for (int pass = 0; pass < 2; ++pass) {
            const QImage image = grid->viewport()->grab().toImage();
            QVERIFY(grid->selectionModel()->isRowSelected(0));
            int dark = 0;
            // The box's position is worked out the same way clickCheckBox places its click.
            const QRect box(cell.left() + 3, cell.center().y() - indicator.height() / 2, indicator.width(),
                            indicator.height());
            // A 2-pixel margin keeps the box's border out of the count, so only the tick's strokes
            // change it.
            for (int y = box.top() + 2; y < box.bottom() - 1; ++y) {
                for (int x = box.left() + 2; x < box.right() - 1; ++x)
                    dark += qGray(image.pixel(x, y)) < 110;
            }
            darkInBox << dark;
            QTest::keyClick(d.windowHandle(), Qt::Key_Space);
        }
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(darkInBox.size(), 2);
    // The tick is drawn in dark strokes over the light box, not white on white.
    QVERIFY2(darkInBox[1] >= darkInBox[0] + 6,
             qPrintable(u"unticked %1, ticked %2"_s.arg(darkInBox[0]).arg(darkInBox[1])));
}

// The grid is sorted by NOME descending; the ticking buttons follow the grid's rows, the answer
// follows the result, and the current record stays the same.
void TestPesquisaGlobal7Report::selectAllNoneAndInvertFollowTheGridSort()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    QStringList sorted, afterAll, afterNone, afterInvert;
    QString currentBefore, currentAfter;
    auto ticked = [&] {
        QStringList codes;
        for (int r = 0; r < d.cxGrid1->model()->rowCount(); ++r) {
            if (d.cxGrid1->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                codes << d.cxGrid1->model()->index(r, 1).data().toString();
        }
        return codes;
    };
    const auto answer = openDriven([&] {
        // Names descending: picanha suína, PICANHA, D'AVILA, ALCATRA.
        QHeaderView *header = d.cxGrid1->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        // One header click may sort ascending first, so a second click is made only when needed to
        // get descending order.
        if (header->sortIndicatorOrder() == Qt::AscendingOrder)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        sorted = gridColumn(1);
        QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
        afterAll = ticked();
        QTest::mouseClick(d.b_DesmarcarTodos, Qt::LeftButton);
        afterNone = ticked();
        // In descending order grid rows 0 and 3 are codes 6 and 1, so inverting leaves codes 2 and
        // 4 ticked.
        clickCheckBox(0);
        clickCheckBox(3);
        // The current row is the dataset's record and stays with it.
        d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(1, 1));
        currentBefore = d.cdsMain->fieldByName(u"CODIGO"_s)->asString();
        QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
        afterInvert = ticked();
        currentAfter = d.cdsMain->fieldByName(u"CODIGO"_s)->asString();
        // The current grid row is still the row that shows the dataset's current record after the
        // inversion.
        QCOMPARE(d.cxGrid1->currentIndex().row(), d.cxGrid1->columns()->gridRow(d.cdsMain->recNo() - 1));
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    QCOMPARE(sorted, (QStringList{u"6"_s, u"2"_s, u"4"_s, u"1"_s}));
    QCOMPARE(afterAll, sorted);
    QCOMPARE(afterNone, QStringList{});
    QCOMPARE(afterInvert, (QStringList{u"2"_s, u"4"_s}));
    QCOMPARE(currentAfter, currentBefore);
    // The answer walks the result's own order, not the grid's.
    QCOMPARE(answerText(answer), u"[2|4]"_s);
    // Ticks live in memory only.
    QCOMPARE(scalarText(u"SELECT count(*) FROM item_pesq"_s), u"6"_s);
}

// Calls the draw handler directly with a prepared option and reads the palette it leaves; then it
// samples the painted grid for red text.
void TestPesquisaGlobal7Report::cellColoursMarkSelectedAndInactiveRows()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Multi;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    auto colours = [&](int row, bool selected) {
        QStyleOptionViewItem option;
        option.palette = d.cxGrid1->palette();
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        // No view is passed; the handler only needs the option and the NOME cell of the given row.
        d.cxGrid1DBTableView1CustomDrawCell(nullptr, option, d.cxGrid1->model()->index(row, 2));
        return selected ? QPair<QColor, QColor>(option.palette.color(QPalette::HighlightedText),
                                                option.palette.color(QPalette::Highlight))
                        : QPair<QColor, QColor>(option.palette.color(QPalette::Text), QColor());
    };
    QList<QPair<QColor, QColor>> seen;
    QList<int> redPixelsPerRow;
    openDriven([&] {
        QTest::mouseClick(d.chkInativos, Qt::LeftButton);  // every row; 3 and 5 are inactive
        seen << colours(0, true) << colours(0, false) << colours(2, false);
        // What the grid paints: red text on the inactive rows only.
        d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(5, 1));
        const QImage image = d.cxGrid1->viewport()->grab().toImage();
        for (int r = 0; r < 5; ++r) {
            const QRect rect = d.cxGrid1->visualRect(d.cxGrid1->model()->index(r, 2));
            int red = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // A pixel counts as red when its red channel is above 150 and both green and
                    // blue are below 90.
                    red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
                }
            }
            redPixelsPerRow << red;
        }
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].first, QColor(Qt::white));
    // Highlighted cells get white text on (10, 36, 106), active rows black text, and row 2 (code
    // 3, ATIVO 0) red text.
    QCOMPARE(seen[0].second, QColor(10, 36, 106));
    QCOMPARE(seen[1].first, QColor(Qt::black));
    QCOMPARE(seen[2].first, QColor(Qt::red));
    QCOMPARE(redPixelsPerRow.size(), 5);
    // Among rows 0 to 4, only the inactive codes 3 and 5, on grid rows 2 and 4, paint red.
    QCOMPARE(redPixelsPerRow[0], 0);
    QVERIFY(redPixelsPerRow[2] > 0);
    QVERIFY(redPixelsPerRow[4] > 0);
    QCOMPARE(redPixelsPerRow[3], 0);
}

// The search text from the previous call stays, fully selected, with the focus in it, and the new
// call's first search already uses it.
void TestPesquisaGlobal7Report::secondCallKeepsTheSearchTextFullySelected()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Plain;
    openDriven([&] {
        d.Word_Search->setText(u"pica"_s);
        QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    // Set again because the cancel above reset the statement.
    d.parametrosPesquisa.Sql = Plain;
    QString text, selected;
    QWidget *focus = nullptr;
    QStringList rows;
    openDriven([&] {
        text = d.Word_Search->text();
        selected = d.Word_Search->selectedText();
        focus = d.focusWidget();
        rows = gridColumn(1);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(text, u"pica"_s);
    QCOMPARE(selected, u"pica"_s);
    QCOMPARE(focus, d.Word_Search);
    // The first search of the call already used it.
    QCOMPARE(rows, (QStringList{u"2"_s, u"6"_s}));
}

// In single mode, accepting with Return answers the current record's column chosen by ResultField;
// index 2 is CIDADE, and grid row 4 is code 5.
void TestPesquisaGlobal7Report::singleModeReturnsTheCurrentRowOfTheChosenColumn()
{
    TF_PesquisaGlobal7Report &d = *m_dialog;
    d.Word_Search->clear();
    d.parametrosPesquisa.Sql = Plain;
    d.ResultField = 2;
    const auto answer = openDriven([&] {
        FixedColumnsGrid *grid = d.cxGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(4, 1)).center());
        QCOMPARE(d.cdsMain->recNo(), 5);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QCOMPARE(answerText(answer), u"[Açailândia]"_s);
    // Accepting resets the parameters too, not only cancelling and failing.
    QVERIFY(d.parametrosPesquisa.Sql.isEmpty());
}

// QTEST_MAIN creates the application object the widgets need and runs the private slots in
// declaration order, with init and cleanup around each one.
QTEST_MAIN(TestPesquisaGlobal7Report)
#include "tst_pesquisaglobal7report.moc"
