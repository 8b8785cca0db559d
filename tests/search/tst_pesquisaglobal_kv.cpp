// The lookup search dialog over small tables of its own: the caption scan, memory-mode
// filters as the user types (each operator, the case options, numeric equality, an
// invalid number), the grid sorting itself, server mode fetching packets only as the grid
// scrolls, the statements after searches and sort changes, the OK and cancel paths, and
// hostile search texts.
#include "searchfixture.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/query.h"
#include "framework/errordisplay.h"
#include "search/sortheaderview.h"
#include "search/tf_pesquisaglobal_kv.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using SearchStatement::CaseOption;

// Registers the case enum as a metatype so data rows can carry it through QTest::addColumn and
// QFETCH.
Q_DECLARE_METATYPE(SearchStatement::CaseOption)

namespace {

// The quoted aliases are the captions the dialog reads. The tests count columns in this order: 0
// codigo, 1 nome, 2 cidade, 3 fator. ComboBox1 indices and header sections use the same numbers,
// and limite is left out.
const QString ClienteSql =
    u"SELECT codigo \"Código\", nome \"Nome\", cidade \"Cidade\", fator \"Fator\" FROM lk_cliente"_s;
// Two captioned columns over the 500-row table, used where packets of rows matter.
const QString MuitosSql = u"SELECT codigo \"Código\", nome \"Nome\" FROM lk_muitos"_s;

using Codes = QList<qint64>;
// Header clicks: section and keyboard modifiers.
using Clicks = QList<QPair<int, int>>;

// A click on the middle of a header section, with `modifiers`.
void clickHeader(TF_PesquisaGlobal_kv *d, int section, Qt::KeyboardModifiers modifiers = {})
{
    // The click lands halfway across the section's width minus 14 pixels. For example, a 100-pixel
    // section at 0 gets x = 43, clear of its last 14 pixels.
    SortHeaderView *h = d->cxGrid1Header;
    const int x = h->sectionViewportPosition(section) + (h->sectionSize(section) - 14) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, modifiers, QPoint(x, h->height() / 2));
}

// Types `text` key by key, letters outside ASCII included.
void typeText(QWidget *w, const QString &text)
{
    // Characters below 0x80 go through keyClicks.
    for (QChar c : text) {
        // Characters from 0x80 up are sent as a key event with Qt::Key_unknown that carries the
        // character as text. The line edit then inserts that text, as "água" needs.
        if (c.unicode() < 0x80)
            QTest::keyClicks(w, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Checks only the radio button that matches `option`. Any value outside the three cases leaves the
// buttons unchanged.
void chooseCase(TF_PesquisaGlobal_kv *d, CaseOption option)
{
    switch (option) {
    case CaseOption::Upper:
        d->RadioMaiuscula->setChecked(true);
        break;
    case CaseOption::Lower:
        d->RadioMinuscula->setChecked(true);
        break;
    case CaseOption::Identical:
        d->RadioIdentico->setChecked(true);
        break;
    }
}

// The entries of the statement after the ORDER BY marker.
QStringList orderRegion(TF_PesquisaGlobal_kv *d)
{
    // sql() is a list of entries, and findMarker returns the marker's index or a negative value
    // when the marker is absent.
    const QStringList &sql = d->qryPesquisa->sql();
    const qsizetype at = SearchStatement::findMarker(sql, SearchStatement::OrderByMarker);
    // A missing marker gives a visible "<no marker>" entry instead of an empty list. An empty list
    // is what the "all removed" sort rows expect, so a missing marker must not look like one.
    return at < 0 ? QStringList{u"<no marker>"_s} : sql.mid(at + 1);
}

// The entries from the WHERE marker up to the ORDER BY marker, markers left out.
QStringList whereRegion(TF_PesquisaGlobal_kv *d)
{
    const QStringList &sql = d->qryPesquisa->sql();
    const qsizetype where = SearchStatement::findMarker(sql, SearchStatement::WhereMarker);
    const qsizetype order = SearchStatement::findMarker(sql, SearchStatement::OrderByMarker);
    // For example, a WHERE marker at 2 and an ORDER BY marker at 4 give mid(3, 1), the one entry
    // between them.
    return sql.mid(where + 1, order - where - 1);
}

} // namespace

// Drives the dialog through QtTest slots. One dialog exists at a time: newDialog replaces it, and
// it outlives run so a test can check its state after Open has returned.
class TstPesquisaGlobalKv : public QObject
{
    Q_OBJECT

private:
    // Holds the database connection and collects the messages the code under test shows. cleanup
    // requires that list to be empty, so tests that expect a message clear it themselves.
    SearchFixture fx;
    // Left alive after Open returns, so tests can read cdsPesquisa, Campos and Tag afterwards.
    // Deleted by the next newDialog or by cleanupTestCase.
    TF_PesquisaGlobal_kv *dialog = nullptr;

    // A new dialog on the main connection, as the lookup button makes one per lookup.
    TF_PesquisaGlobal_kv *newDialog()
    {
        // Deletes the previous dialog first, so no two dialogs exist at once.
        delete dialog;
        dialog = new TF_PesquisaGlobal_kv;
        // The connection has to be set before Open, because Open runs qryPesquisa.
        dialog->qryPesquisa->setConnection(&fx.connection());
        return dialog;
    }

    // Opens a new dialog, runs `action` once it is shown and FormShow ran, and cancels
    // it if the action left it open. Returns what Open returned.
    QVariant run(const QString &sql, int packet, const std::function<void(TF_PesquisaGlobal_kv *)> &action,
                 int resultField = 1, int defaultField = 2, int defaultOperator = 3,
                 pgStyle style = pgWordSearch, const QString &orderField = QString())
    {
        TF_PesquisaGlobal_kv *d = newDialog();
        // Registered before Open because Open blocks in the modal loop. This callback is the only
        // place the test can act on the shown dialog.
        whenModalShown([d, action](QWidget *) {
            // Lets pending show-time events finish before the action looks at the widgets.
            QCoreApplication::processEvents();
            action(d);
            // Rejecting ends the modal loop so Open returns. Without it, an action that leaves the
            // dialog open would keep the test waiting.
            if (d->isVisible())
                d->reject();
        });
        // The packet is -1 in the memory-mode tests and positive in the server-mode ones. By
        // default the result is column 1, the default field is 2 and operator 3 selects "Contendo"
        // (index 2), in word-search style.
        return d->Open(sql, resultField, defaultField, defaultOperator, style, packet, orderField);
    }

    // The codes of the rows the grid shows, in the grid's order.
    static Codes gridCodes(TF_PesquisaGlobal_kv *d, int column = 0)
    {
        // Reads through the view's model, so it shows the rows and order after the dialog's
        // filtering and sorting.
        Codes list;
        QAbstractItemModel *m = d->cxGrid1DBTableView1->model();
        for (int row = 0; row < m->rowCount(); ++row)
            list << m->index(row, column).data(Qt::EditRole).toLongLong();
        return list;
    }

    // Horizontal header texts of the grid's model: the captions, or the field names when there are
    // none.
    static QStringList headerTexts(TF_PesquisaGlobal_kv *d)
    {
        QStringList texts;
        QAbstractItemModel *m = d->cxGrid1DBTableView1->model();
        for (int c = 0; c < m->columnCount(); ++c)
            texts << m->headerData(c, Qt::Horizontal).toString();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fixture starts before any table is made, since exec runs on its connection.
        fx.start();
        // codigo arrives as a 32-bit integer, fator as a double, limite as an exact decimal.
        fx.exec(u"CREATE TABLE lk_cliente (codigo NUMBER(6,0) NOT NULL, nome VARCHAR2(60),"
                " cidade VARCHAR2(40), fator NUMBER(10,6), limite NUMBER(10,2))"_s);
        // Names mix cases so each case option finds different rows. Codes 12, 112 and 121 all
        // contain "12" while only 12 equals it. Row 121 has null fator and limite, and the doubled
        // quote stores D'AVILA.
        fx.exec(u"INSERT INTO lk_cliente VALUES"
                " (1, 'ABC LTDA', 'PELOTAS', 1.5, 10.5), (2, 'Abc Comercio', 'pelotas', 2.25, 12),"
                " (3, 'abc varejo', 'Rio Grande', 12, 112), (12, 'D''AVILA', 'Bagé', 0.5, 1),"
                " (112, 'XABC', 'Bagé', 112, 2), (121, 'ÁGUA AZUL', 'Canoas', NULL, NULL)"_s);
        fx.exec(u"CREATE TABLE lk_muitos (codigo NUMBER(6,0) NOT NULL, nome VARCHAR2(60))"_s);
        // Makes codes 1 to 500. substr('000' || i, -3) keeps the last three characters, so 7 gives
        // "0007" and then "Item 007".
        fx.exec(u"INSERT INTO lk_muitos WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
                " FROM n WHERE i < 500) SELECT i, 'Item ' || substr('000' || i, -3) FROM n"_s);
    }

    void cleanupTestCase()
    {
        // The last dialog is deleted before the fixture stops, because it uses the fixture's
        // connection.
        delete dialog;
        dialog = nullptr;
        fx.stop();
    }

    // Each test starts with an empty message list, so cleanup sees only that test's messages.
    void init() { fx.messages.clear(); }

    void cleanup()
    {
        // Fails if the dialog left an override cursor set.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(u'\n')));
    }

    // Each quoted caption is cut from the SELECT along with its quotes, and the spaces around it
    // stay, hence the double spaces. Captions repeated by the union are listed once. Text from an
    // unclosed quote onward stays as written. Double quotes inside a single-quoted literal are
    // also taken as a caption, which leaves '' behind.
    void captionScan_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QString>("select");
        QTest::addRow("aliases")
            << u"SELECT codigo \"Código\", nome \"Nome\" FROM t"_s
            << QStringList{u"Código"_s, u"Nome"_s} << u"SELECT codigo , nome  FROM t"_s;
        QTest::addRow("Nome after Nome Completo")
            << u"SELECT a \"Nome Completo\", b \"Nome\" FROM t"_s << QStringList{u"Nome Completo"_s}
            << u"SELECT a , b  FROM t"_s;
        QTest::addRow("no captions") << u"SELECT a, b FROM t"_s << QStringList{}
                                     << u"SELECT a, b FROM t"_s;
        QTest::addRow("captions repeated by a union")
            << u"SELECT a \"A\", b \"B\" FROM t UNION SELECT c \"A\", d \"B\" FROM u"_s
            << QStringList{u"A"_s, u"B"_s} << u"SELECT a , b  FROM t UNION SELECT c , d  FROM u"_s;
        QTest::addRow("an unclosed quote names nothing")
            << u"SELECT a \"A\", b \"B FROM t"_s << QStringList{u"A"_s} << u"SELECT a , b \"B FROM t"_s;
        QTest::addRow("a quote inside a literal counts too")
            << u"SELECT a \"A\" FROM t WHERE b = '\"x\"'"_s << QStringList{u"A"_s, u"x"_s}
            << u"SELECT a  FROM t WHERE b = ''"_s;
    }

    void captionScan()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, campos);
        QFETCH(QString, select);
        // Seeded with an entry so the test proves ScanCaptions replaces the list rather than
        // appending to it.
        QStringList gotCampos{u"left over"_s};
        QString gotSelect;
        TF_PesquisaGlobal_kv::ScanCaptions(sql, gotCampos, gotSelect);
        QCOMPARE(gotCampos, campos);
        QCOMPARE(gotSelect, select);
    }

    // Checks the dialog as made, before Open runs.
    void windowLook()
    {
        TF_PesquisaGlobal_kv *d = newDialog();
        QCOMPARE(d->objectName(), u"F_PesquisaGlobal_kv"_s);
        QVERIFY(d->windowTitle().isEmpty());
        QCOMPARE(d->size(), QSize(454, 379));
        QCOMPARE(d->Panel1->height(), 61);
        QCOMPARE(d->Label1->text(), u"Campo"_s);
        QCOMPARE(d->Label2->text(), u"Operador"_s);
        QCOMPARE(d->Label3->text(), u"Procurar por"_s);
        QVERIFY(d->RadioMaiuscula->isChecked());
        QVERIFY(!d->B_Localiza->isEnabled());
        QVERIFY(d->B_Tabela->isHidden());
        QCOMPARE(d->cxGrid1DBTableView1->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(d->cxGrid1DBTableView1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(d->cxGrid1Footer->isVisibleTo(d));
    }

    // The op value is the ComboBox2 index: 0 Iniciado, 1 Finalizado, 2 Contendo, 3 =, 4 <, 5 <=, 6
    // >, 7 >=, 8 <>.
    void memoryFilterFollowsTyping_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("op");
        QTest::addColumn<CaseOption>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Codes>("expected");
        // The column keeps its stored case: upper case matches only values stored so.
        QTest::addRow("Iniciado, upper") << 1 << 0 << CaseOption::Upper << u"abc"_s << Codes{1};
        // The identical option compares the stored text as is, so "varejo" ends only "abc varejo".
        QTest::addRow("Finalizado, identical") << 1 << 1 << CaseOption::Identical << u"varejo"_s << Codes{3};
        QTest::addRow("Contendo, upper") << 1 << 2 << CaseOption::Upper << u"abc"_s << Codes{1, 112};
        // The lower option lowers the typed ABC to abc, which only "abc varejo" contains.
        QTest::addRow("Contendo, lower") << 1 << 2 << CaseOption::Lower << u"ABC"_s << Codes{3};
        QTest::addRow("Contendo, identical") << 1 << 2 << CaseOption::Identical << u"Abc"_s << Codes{2};
        QTest::addRow("Contendo, upper, accents") << 1 << 2 << CaseOption::Upper << u"água"_s << Codes{121};
        QTest::addRow("=, apostrophe") << 1 << 3 << CaseOption::Identical << u"D'AVILA"_s << Codes{12};
        // With identical case, "ABC LTDA" and "Abc Comercio" sort before "B". Lower-case "abc
        // varejo", "D'AVILA", "XABC" and "ÁGUA AZUL" all sort after it.
        QTest::addRow("<") << 1 << 4 << CaseOption::Identical << u"B"_s << Codes{1, 2};
        QTest::addRow("<=") << 0 << 5 << CaseOption::Upper << u"3"_s << Codes{1, 2, 3};
        QTest::addRow(">") << 0 << 6 << CaseOption::Upper << u"12"_s << Codes{112, 121};
        QTest::addRow(">=") << 0 << 7 << CaseOption::Upper << u"12"_s << Codes{12, 112, 121};
        QTest::addRow("<>") << 2 << 8 << CaseOption::Identical << u"PELOTAS"_s << Codes{2, 3, 12, 112, 121};
        QTest::addRow("integer, Contendo is equality") << 0 << 2 << CaseOption::Upper << u"12"_s << Codes{12};
        QTest::addRow("integer, Iniciado is equality") << 0 << 0 << CaseOption::Upper << u"1"_s << Codes{1};
        QTest::addRow("integer, Finalizado is equality") << 0 << 1 << CaseOption::Upper << u"2"_s << Codes{2};
        // fator 12 belongs only to code 3, while code 112 has fator 112.
        QTest::addRow("float, Contendo is equality") << 3 << 2 << CaseOption::Upper << u"12"_s << Codes{3};
        // The text matches no name, and the statement stays as it was.
        QTest::addRow("hostile text") << 1 << 2 << CaseOption::Identical << u"'; drop table x; --"_s << Codes{};
    }

    void memoryFilterFollowsTyping()
    {
        QFETCH(int, column);
        QFETCH(int, op);
        QFETCH(CaseOption, option);
        QFETCH(QString, typed);
        QFETCH(Codes, expected);
        Codes shown;
        QStringList statement;
        QString problem;
        // Memory mode, packet -1.
        run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) {
            // The statement as it stands at show time. The action empties it if filtering changed
            // qryPesquisa's SQL, which fails the final check.
            statement = d->qryPesquisa->sql();
            // Column, operator and case are chosen before typing, because the filter is applied as
            // the text changes.
            d->ComboBox1->setCurrentIndex(column);
            d->ComboBox2->setCurrentIndex(op);
            chooseCase(d, option);
            typeText(d->Word_Search, typed);
            shown = gridCodes(d);
            problem = d->searchProblem();
            // Filtering in memory never goes back to the server.
            if (d->qryPesquisa->sql() != statement)
                statement.clear();
        });
        QCOMPARE(shown, expected);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!statement.isEmpty());
    }

    void memoryFilterEachKeystrokeAndDeleting()
    {
        QList<Codes> steps;
        run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) {
            // Contendo, with the upper option the dialog starts with.
            d->ComboBox2->setCurrentIndex(2);
            for (QChar c : u"abc"_s) {
                QTest::keyClicks(d->Word_Search, QString(c));
                steps << gridCodes(d);
            }
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(d->Word_Search, Qt::Key_Backspace);
                steps << gridCodes(d);
            }
        });
        // An empty search text shows all six rows again in their original order.
        const Codes all{1, 2, 3, 12, 112, 121};
        // Three keystrokes typed, then three deleted.
        QCOMPARE(steps.size(), 6);
        // The column keeps its case: "abc varejo" holds no upper-case A.
        QCOMPARE(steps.at(0), (Codes{1, 2, 12, 112, 121}));  // A
        QCOMPARE(steps.at(1), (Codes{1, 112}));              // AB
        QCOMPARE(steps.at(2), (Codes{1, 112}));              // ABC
        QCOMPARE(steps.at(3), (Codes{1, 112}));              // AB again
        // Back to "A".
        QCOMPARE(steps.at(4), (Codes{1, 2, 12, 112, 121}));
        QCOMPARE(steps.at(5), all);
    }

    // A non-number for a numeric column leaves the rows unfiltered and says so on the
    // search text and in the footer, never in a message box, until the text changes.
    void memoryInvalidNumberMarksTextWithoutMessageBox()
    {
        QList<QPair<Codes, QString>> steps;
        QString tip;
        bool frame = false;
        run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            d->ComboBox1->setCurrentIndex(0);
            d->ComboBox2->setCurrentIndex(2);
            // "1" is a valid integer, and Contendo on an integer column means equality, so only
            // code 1 shows.
            QTest::keyClicks(d->Word_Search, u"1"_s);
            steps.append({gridCodes(d), d->searchProblem()});
            // "1x" is no number, so every row comes back and the problem is reported.
            QTest::keyClicks(d->Word_Search, u"x"_s);
            steps.append({gridCodes(d), d->searchProblem()});
            tip = d->Word_Search->toolTip();
            frame = d->Word_Search->styleSheet().contains(u"red"_s);
            QTest::keyClicks(d->Word_Search, u"y"_s);
            // F3 and Enter with the same text add nothing either.
            QTest::keyClick(d->Word_Search, Qt::Key_F3);
            steps.append({gridCodes(d), d->cxGrid1Footer->text()});
            // Two Backspaces leave "1", which filters to code 1 again and clears the problem.
            QTest::keyClick(d->Word_Search, Qt::Key_Backspace);
            QTest::keyClick(d->Word_Search, Qt::Key_Backspace);
            steps.append({gridCodes(d), d->searchProblem()});
        });
        // The problem is reported only on the search text and footer, so no message reached the
        // fixture.
        QCOMPARE(fx.messages, QStringList());
        QCOMPARE(steps.at(0).first, Codes{1});
        QVERIFY(steps.at(0).second.isEmpty());
        QCOMPARE(steps.at(1).first, (Codes{1, 2, 3, 12, 112, 121}));
        QCOMPARE(steps.at(1).second, u"\"1x\" não é um número válido para \"Código\"."_s);
        QCOMPARE(tip, steps.at(1).second);
        QVERIFY(frame);
        QCOMPARE(steps.at(2).first, (Codes{1, 2, 3, 12, 112, 121}));
        QCOMPARE(steps.at(2).second, u"\"1xy\" não é um número válido para \"Código\"."_s);
        QCOMPARE(steps.at(3).first, Codes{1});
        QVERIFY(steps.at(3).second.isEmpty());
    }

    void memoryWithoutCaptionsHasNoSearchColumn()
    {
        QStringList headers;
        int columns = -1;
        QString problem;
        // Without captions there is nothing to search by.
        run(u"SELECT codigo, nome FROM lk_cliente"_s, -1, [&](TF_PesquisaGlobal_kv *d) {
            columns = d->ComboBox1->count();
            headers = headerTexts(d);
            QTest::keyClicks(d->Word_Search, u"a"_s);
            problem = d->searchProblem();
        });
        // ComboBox1 gets no entries, the headers fall back to the field names, and typing reports
        // the missing field instead of filtering.
        QCOMPARE(columns, 0);
        QCOMPARE(headers, (QStringList{u"codigo"_s, u"nome"_s}));
        QCOMPARE(problem, u"Nenhum campo escolhido para a pesquisa."_s);
    }

    void serverSearchWithoutCaptionsFails()
    {
        // A positive packet means server mode. Here the failure comes when Return starts the
        // search.
        run(u"SELECT codigo, nome FROM lk_cliente"_s, 10, [&](TF_PesquisaGlobal_kv *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClicks(d->Word_Search, u"a"_s);
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
        });
        QCOMPARE(fx.messages, QStringList{u"Nenhum campo escolhido para a pesquisa."_s});
        // The message is expected, so it is removed before cleanup checks the list.
        fx.messages.clear();
    }

    void captionsNameTheGridColumns_data()
    {
        QTest::addColumn<int>("packet");
        QTest::addRow("memory") << -1;
        QTest::addRow("server") << 50;
    }

    void captionsNameTheGridColumns()
    {
        QFETCH(int, packet);
        QStringList headers, list;
        QString firstField;
        run(u"SELECT codigo \"Código\", nome \"Nome Completo\", cidade \"Nome\" FROM lk_cliente"_s, packet,
            [&](TF_PesquisaGlobal_kv *d) {
                headers = headerTexts(d);
                for (int i = 0; i < d->ComboBox1->count(); ++i)
                    list << d->ComboBox1->itemText(i);
                // Field 0 of the client dataset shows which statement was run.
                firstField = d->cdsPesquisa->field(0)->name();
            });
        // "Nome" is part of "Nome Completo": not listed, so the third column keeps its name.
        QCOMPARE(list, (QStringList{u"Código"_s, u"Nome Completo"_s}));
        QCOMPARE(headers.mid(0, 2), (QStringList{u"Código"_s, u"Nome Completo"_s}));
        // Memory mode runs the query without its captions; server mode as written.
        QCOMPARE(firstField, packet == -1 ? u"codigo"_s : u"Código"_s);
    }

    void moreCaptionsThanColumnsShowsTheFirstOnes()
    {
        QStringList headers;
        // The literal '"Extra"' is also read as a caption, which makes three captions for two
        // columns.
        run(u"SELECT codigo \"Código\", nome || '\"Extra\"' \"Nome\" FROM lk_cliente"_s, -1,
            [&](TF_PesquisaGlobal_kv *d) { headers = headerTexts(d); });
        // The first two captions name the columns.
        QCOMPARE(headers, (QStringList{u"Código"_s, u"Extra"_s}));
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY(fx.messages.at(0).contains(u"3 títulos"_s));
        // The single message about the caption count is expected, so it is cleared for cleanup.
        fx.messages.clear();
    }

    void rowidRuleAndPreselection_data()
    {
        QTest::addColumn<int>("defaultField");
        QTest::addColumn<QString>("selected");
        // defaultField counts the query's columns from 1, ROWID included: 1 Código, 2 ROWID, 3
        // Nome.
        QTest::addRow("after ROWID") << 3 << u"Nome"_s;
        QTest::addRow("before ROWID") << 1 << u"Código"_s;
        // Pointing at ROWID leaves ComboBox1 with no current entry, since ROWID is not listed.
        QTest::addRow("on ROWID") << 2 << QString();
    }

    void rowidRuleAndPreselection()
    {
        QFETCH(int, defaultField);
        QFETCH(QString, selected);
        QStringList list;
        QString current, op;
        run(u"SELECT codigo \"Código\", rowid \"ROWID\", nome \"Nome\" FROM lk_cliente"_s, -1,
            [&](TF_PesquisaGlobal_kv *d) {
                for (int i = 0; i < d->ComboBox1->count(); ++i)
                    list << d->ComboBox1->itemText(i);
                current = d->ComboBox1->currentIndex() < 0 ? QString() : d->ComboBox1->currentText();
                op = d->ComboBox2->currentText();
            }, 1, defaultField, 5);
        QCOMPARE(list, (QStringList{u"Código"_s, u"Nome"_s}));
        QCOMPARE(current, selected);
        QCOMPARE(op, u"<"_s);
    }

    void singleStyleShowsTheGridAlone()
    {
        bool panel = true, button = true, menu = true, gridFocus = false;
        int shown = -1;
        run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            panel = d->Panel1->isVisible();
            button = d->B_Localiza->isVisible();
            menu = d->Pesquisar1->isEnabled();
            gridFocus = d->focusWidget() == d->cxGrid1DBTableView1;
            QTest::keyClick(d->cxGrid1DBTableView1, Qt::Key_F3);
            shown = int(gridCodes(d).size());
        }, 1, 1, 1, pgSingle);
        QVERIFY(!panel);
        QVERIFY(!button);
        QVERIFY(!menu);
        QVERIFY(gridFocus);
        // F3 in the grid filters nothing in this style, so all six rows stay.
        QCOMPARE(shown, 6);
        // Tag ends at 0 in this style. The word-search style leaves 1 (see
        // showFocusesTheSearchText).
        QCOMPARE(dialog->Tag, 0);
    }

    // The memory rows check Enter and double-click as well as the button. The server row uses a
    // packet of 3.
    void okReturnsTheCurrentRowAndClosesTheData_data()
    {
        QTest::addColumn<int>("packet");
        QTest::addColumn<QString>("how");
        QTest::addRow("memory, OK button") << -1 << u"button"_s;
        QTest::addRow("memory, Enter in the grid") << -1 << u"enter"_s;
        QTest::addRow("memory, double-click") << -1 << u"doubleClick"_s;
        QTest::addRow("server, OK button") << 3 << u"button"_s;
    }

    void okReturnsTheCurrentRowAndClosesTheData()
    {
        QFETCH(int, packet);
        QFETCH(QString, how);
        const QVariant result = run(ClienteSql, packet, [&](TF_PesquisaGlobal_kv *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTableView *view = d->cxGrid1DBTableView1;
            if (packet == -1) {
                // Contendo with the default upper option leaves rows 1 and 112.
                d->ComboBox2->setCurrentIndex(2);
                QTest::keyClicks(d->Word_Search, u"abc"_s);  // rows 1 and 112
            }
            // Row 1 of the grid is 112 after the memory filter. In server mode, with no filter, it
            // is code 2.
            const QModelIndex cell = view->model()->index(1, 1);
            view->setFocus();
            view->setCurrentIndex(cell);
            if (how == u"button")
                d->B_OK->click();
            else if (how == u"enter")
                QTest::keyClick(view, Qt::Key_Return);
            else {
                // A double-click arrives after the first click, as from a mouse.
                const QPoint at = view->visualRect(cell).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            }
        });
        // The value comes from column 1, codigo.
        QCOMPARE(result, QVariant(packet == -1 ? 112 : 2));
        // Int because codigo arrives as a 32-bit integer.
        QCOMPARE(result.typeId(), QMetaType::Int);
        ClientDataSet *cds = dialog->cdsPesquisa;
        // OK closes the dataset, drops its filter and empties Campos.
        QVERIFY(!cds->isOpen());
        QVERIFY(!cds->filtered());
        QVERIFY(cds->filter().isEmpty());
        QVERIFY(dialog->Campos.isEmpty());
        // The statement stays, so the lookup button can open the rows again.
        cds->open();
        // Memory mode reopens all 6 rows, while server mode fetches just one packet of 3.
        QCOMPARE(cds->recordCount(), packet == -1 ? 6 : 3);
        cds->close();
    }

    void cancelReturnsNullAndKeepsTheDataOpen()
    {
        // Unlike OK, cancelling leaves cdsPesquisa open.
        const QVariant result = run(ClienteSql, -1, [](TF_PesquisaGlobal_kv *d) { d->B_Cancela->click(); });
        QVERIFY(result.isNull());
        QVERIFY(dialog->cdsPesquisa->isOpen());
    }

    // Esc with the "Campo" or "Operador" list open closes only that list; the next Esc
    // cancels the dialog.
    void escapeWithAListOpenClosesOnlyTheList_data()
    {
        QTest::addColumn<int>("packet");
        QTest::addColumn<QString>("list");
        QTest::addRow("memory, Campo") << -1 << u"ComboBox1"_s;
        QTest::addRow("memory, Operador") << -1 << u"ComboBox2"_s;
        QTest::addRow("server, Campo") << 3 << u"ComboBox1"_s;
    }

    void escapeWithAListOpenClosesOnlyTheList()
    {
        QFETCH(int, packet);
        QFETCH(QString, list);
        bool listClosed = false, dialogStayed = false, cancelled = false;
        const QVariant result = run(ClienteSql, packet, [&](TF_PesquisaGlobal_kv *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *combo = d->findChild<QComboBox *>(list);
            QVERIFY(combo);
            combo->setFocus();
            // Alt+Down opens the combo's list, and QTRY_VERIFY waits until the popup shows.
            QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(combo->view()->isVisible());
            // Sent to the window handle so the key goes to whatever has input, here the open list.
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
            listClosed = !combo->view()->isVisible();
            dialogStayed = d->isVisible();
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
            // The second Esc rejects the dialog, and Open then returns a null QVariant.
            cancelled = !d->isVisible() && d->result() == QDialog::Rejected;
        });
        QVERIFY(listClosed);
        QVERIFY(dialogStayed);
        QVERIFY(cancelled);
        QVERIFY(result.isNull());
    }

    void okWithAResultFieldBeyondTheColumnsFails()
    {
        bool failed = false;
        try {
            // The result field is 9 while the query has four columns. The test expects the
            // ModuleError raised on OK to reach this catch through run, with 9 in its text.
            run(ClienteSql, -1, [](TF_PesquisaGlobal_kv *d) { d->B_OK->click(); }, 9);
        } catch (const ModuleError &e) {
            failed = e.message().contains(u"9"_s);
        }
        QVERIFY(failed);
    }

    // Each click is a section with keyboard modifiers. A Shift click adds a sort column and a Ctrl
    // click removes one.
    void memorySortByHeaders_data()
    {
        QTest::addColumn<Clicks>("clicks");
        QTest::addColumn<Codes>("expected");
        const int shift = int(Qt::ShiftModifier), ctrl = int(Qt::ControlModifier);
        // Nome sorts by code point: "ABC LTDA", "Abc Comercio", "D'AVILA", "XABC", then lower-case
        // "abc varejo", then "ÁGUA AZUL".
        QTest::addRow("one column") << Clicks{{1, 0}} << Codes{1, 2, 12, 112, 3, 121};
        QTest::addRow("second click reverses")
            << Clicks{{1, 0}, {1, 0}} << Codes{121, 3, 112, 12, 2, 1};
        // Cidade sorts first: Bagé (12, 112), Canoas (121), PELOTAS (1), Rio Grande (3), pelotas
        // (2). Código breaks the Bagé tie.
        QTest::addRow("two columns")
            << Clicks{{2, 0}, {0, shift}} << Codes{12, 112, 121, 1, 3, 2};
        // A further Shift click on Código reverses only that key, so the Bagé rows swap to 112,
        // 12.
        QTest::addRow("two columns, second reversed")
            << Clicks{{2, 0}, {0, shift}, {0, shift}} << Codes{112, 12, 121, 1, 3, 2};
        // Ctrl on the only sorted column removes it, and the rows return to insertion order.
        QTest::addRow("all removed") << Clicks{{1, 0}, {1, ctrl}} << Codes{1, 2, 3, 12, 112, 121};
    }

    void memorySortByHeaders()
    {
        QFETCH(Clicks, clicks);
        QFETCH(Codes, expected);
        Codes shown;
        QStringList statement, after;
        QVariant picked, current;
        picked = run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) {
            statement = d->qryPesquisa->sql();
            for (const auto &c : clicks)
                clickHeader(d, c.first, Qt::KeyboardModifiers(c.second));
            shown = gridCodes(d);
            after = d->qryPesquisa->sql();
            current = d->cxGrid1DBTableView1->currentIndex().data(Qt::EditRole);
            // Row 4 of the sorted grid is picked.
            d->cxGrid1DBTableView1->setCurrentIndex(d->cxGrid1DBTableView1->model()->index(4, 1));
            d->B_OK->click();
        });
        QCOMPARE(shown, expected);
        // Sorting in memory leaves the statement unchanged.
        QCOMPARE(after, statement);
        // The record current before the sort stays current; a pick takes the row shown.
        QCOMPARE(current, QVariant(1));
        // For example, "one column" puts code 112 at row 4.
        QCOMPARE(picked, QVariant(int(expected.at(4))));
    }

    void memoryHeaderFilterNarrowsRows()
    {
        Codes shown, cleared;
        QColor plain, filtered;
        run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) {
            SortHeaderView *h = d->cxGrid1Header;
            QVERIFY(h->filterButtonsShown());
            // The timer is set before the click because the filter button opens a popup menu that
            // blocks. The timer picks the entry by its text and presses Return, or closes the menu
            // so the test can go on.
            auto choose = [h](int section, const QString &entry) {
                QTimer::singleShot(50, [entry] {
                    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                        for (QAction *a : menu->actions()) {
                            if (a->text() == entry) {
                                menu->setActiveAction(a);
                                QTest::keyClick(menu, Qt::Key_Return);
                                return;
                            }
                        }
                        menu->close();
                    }
                });
                const QRect b = h->filterButtonRect(section);
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, b.center());
            };
            // Reads the pixel just above the centre of section 2's filter button in a grab of the
            // header.
            auto glyph = [h] {
                const QImage image = h->grab().toImage();
                const QPoint c = h->filterButtonRect(2).center();
                return image.pixelColor(c.x(), c.y() - 1);
            };
            plain = glyph();
            // The Cidade list offers stored values as they are, so "pelotas" matches code 2 only.
            choose(2, u"pelotas"_s);
            shown = gridCodes(d);
            filtered = glyph();
            choose(2, u"(Todos)"_s);
            cleared = gridCodes(d);
        });
        QCOMPARE(shown, Codes{2});
        QCOMPARE(cleared, (Codes{1, 2, 3, 12, 112, 121}));
        // Each section shows its filter button; a filtered column's in blue.
        QCOMPARE(plain, QColor(Qt::black));
        QCOMPARE(filtered, QColor(Qt::blue));
    }

    // Server mode fetches one packet and more only when the grid scrolls to its end.
    void serverFetchesPacketsAsTheGridScrolls()
    {
        qsizetype atShow = -1, afterScroll = -1, afterEnd = -1;
        bool filterButtons = true;
        run(MuitosSql, 20, [&](TF_PesquisaGlobal_kv *d) {
            QCoreApplication::processEvents();
            // Packet 20 of 500 rows is fetched at show.
            atShow = d->cdsPesquisa->recordCount();
            filterButtons = d->cxGrid1Header->filterButtonsShown();
            QScrollBar *bar = d->cxGrid1DBTableView1->verticalScrollBar();
            // Scrolling to the bottom fetches one more packet, so 40 rows.
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            afterScroll = d->cdsPesquisa->recordCount();
            // 500 rows in packets of 20 need 25 fetches in all, so 40 tries are enough. The loop
            // stops once hasMoreRows turns false.
            for (int i = 0; i < 40 && d->cdsPesquisa->hasMoreRows(); ++i) {
                bar->setValue(bar->maximum());
                QCoreApplication::processEvents();
            }
            afterEnd = d->cdsPesquisa->recordCount();
        });
        QCOMPARE(atShow, 20);
        QCOMPARE(afterScroll, 40);
        QCOMPARE(afterEnd, 500);
        // The header filter buttons are shown only in memory mode.
        QVERIFY(!filterButtons);
    }

    void serverSortStatements_data()
    {
        QTest::addColumn<Clicks>("clicks");
        QTest::addColumn<QStringList>("orderBy");
        const int shift = int(Qt::ShiftModifier), ctrl = int(Qt::ControlModifier);
        // The ORDER BY names columns by their quoted captions, since server mode runs the
        // statement with its aliases.
        QTest::addRow("one column") << Clicks{{1, 0}}
                                    << QStringList{u"ORDER BY \"Nome\" ASC"_s};
        // Clicking the same header again leaves the statement ascending.
        QTest::addRow("second click on the header still ascending")
            << Clicks{{1, 0}, {1, 0}} << QStringList{u"ORDER BY \"Nome\" ASC"_s};
        QTest::addRow("two columns in sort order")
            << Clicks{{2, 0}, {0, shift}}
            << QStringList{u"ORDER BY \"Cidade\" ASC, \"Código\" ASC"_s};
        // Reversing Cidade in the grid does not change the statement.
        QTest::addRow("two columns, one reversed in the grid")
            << Clicks{{2, 0}, {0, shift}, {2, shift}}
            << QStringList{u"ORDER BY \"Cidade\" ASC, \"Código\" ASC"_s};
        // The marker remains but nothing follows it, giving an empty list.
        QTest::addRow("all removed") << Clicks{{1, 0}, {1, ctrl}} << QStringList{};
        QTest::addRow("two, then all removed")
            << Clicks{{2, 0}, {0, shift}, {2, ctrl}, {0, ctrl}} << QStringList{};
    }

    void serverSortStatements()
    {
        QFETCH(Clicks, clicks);
        QFETCH(QStringList, orderBy);
        QStringList region;
        Codes shown;
        run(ClienteSql, 100, [&](TF_PesquisaGlobal_kv *d) {
            for (const auto &c : clicks)
                clickHeader(d, c.first, Qt::KeyboardModifiers(c.second));
            region = orderRegion(d);
            shown = gridCodes(d);
        });
        QCOMPARE(region, orderBy);
        // Packet 100 is more than the six rows, so every row is fetched whatever the order.
        QCOMPARE(shown.size(), 6);
    }

    void serverRowsFollowTheOrder()
    {
        Codes byName;
        run(ClienteSql, 100, [&](TF_PesquisaGlobal_kv *d) {
            clickHeader(d, 1);
            byName = gridCodes(d);
        });
        // The server gives the same code-point order as the memory sort.
        QCOMPARE(byName, (Codes{1, 2, 12, 112, 3, 121}));
    }

    // A search keeps the order, a sort change keeps the search, and the dialog never
    // closes by itself on one row.
    void serverSearchAndSortKeepEachOther()
    {
        QStringList where1, order1, where2, order2;
        Codes rows1, rows2;
        bool open = false;
        run(ClienteSql, 100, [&](TF_PesquisaGlobal_kv *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            clickHeader(d, 0, {});
            clickHeader(d, 0, {});  // descending in the grid, ascending on the server
            d->Word_Search->setFocus();
            QTest::keyClicks(d->Word_Search, u"abc"_s);
            // Return runs the search on the server with the default upper option and Contendo.
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            where1 = whereRegion(d);
            order1 = orderRegion(d);
            rows1 = gridCodes(d);
            clickHeader(d, 1, {});
            where2 = whereRegion(d);
            order2 = orderRegion(d);
            rows2 = gridCodes(d);
            d->ComboBox2->setCurrentIndex(3);
            d->Word_Search->setText(u"XABC"_s);
            // Equality on "XABC" matches one row. The dialog must still be open afterwards.
            ErrorDisplay::run(d, [d] { d->B_LocalizaClick(); });
            open = d->isVisible();
        });
        // On the server the upper option wraps the column in Upper(), so every case of "abc"
        // matches. In memory mode the column keeps its case.
        QCOMPARE(where1, QStringList{u"WHERE Upper(\"Nome\") LIKE '%ABC%'"_s});
        QCOMPARE(order1, QStringList{u"ORDER BY \"Código\" ASC"_s});
        // Code order follows the statement's ORDER BY.
        QCOMPARE(rows1, (Codes{1, 2, 3, 112}));
        QCOMPARE(where2, where1);
        QCOMPARE(order2, QStringList{u"ORDER BY \"Nome\" ASC"_s});
        // Name order: "ABC LTDA", "Abc Comercio", "XABC", "abc varejo".
        QCOMPARE(rows2, (Codes{1, 2, 112, 3}));
        QVERIFY(open);
    }

    void serverSearchHostileTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Codes>("expected");
        // The apostrophe text finds the stored D'AVILA.
        QTest::addRow("apostrophe") << u"D'AVILA"_s << Codes{12};
        // The text matches no row.
        QTest::addRow("statement break-out") << u"'; drop table x; --"_s << Codes{};
    }

    void serverSearchHostileTexts()
    {
        QFETCH(QString, text);
        QFETCH(Codes, expected);
        Codes rows;
        run(ClienteSql, 100, [&](TF_PesquisaGlobal_kv *d) {
            // Equality with identical case, so the text is compared exactly as typed.
            d->ComboBox2->setCurrentIndex(3);
            d->RadioIdentico->setChecked(true);
            d->Word_Search->setText(text);
            ErrorDisplay::run(d, [d] { d->B_LocalizaClick(); });
            rows = gridCodes(d);
        });
        QCOMPARE(rows, expected);
        // A fresh query counts lk_cliente afterwards. Six rows show the search left the table's
        // rows in place.
        Query q(&fx.connection());
        q.setSql(u"SELECT count(*) FROM lk_cliente"_s);
        q.open();
        QCOMPARE(q.value(0).toInt(), 6);
    }

    void memoryOrderField()
    {
        Codes rows;
        run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) { rows = gridCodes(d); }, 1, 2, 3, pgWordSearch,
            u" nome "_s);
        QCOMPARE(rows, (Codes{1, 2, 12, 112, 3, 121}));
    }

    void showFocusesTheSearchText()
    {
        QWidget *focus = nullptr;
        run(ClienteSql, -1, [&](TF_PesquisaGlobal_kv *d) {
            QApplication::setActiveWindow(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            focus = d->focusWidget();
        });
        // Word-search style focuses the search text and leaves Tag at 1.
        QCOMPARE(focus, dialog->Word_Search);
        QCOMPARE(dialog->Tag, 1);
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The moc include is
// needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TstPesquisaGlobalKv)
#include "tst_pesquisaglobal_kv.moc"
