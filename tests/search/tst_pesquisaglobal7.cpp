// The search dialog over a small customer table: the statement after searches and
// reorders, the predicates on the embedded engine, ROWID, the single-row rule, the keys
// and menus, the state kept between calls, hostile search texts and failures.
#include "searchfixture.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/query.h"
#include "framework/errordisplay.h"
#include "framework/tdbgrid.h"
#include "search/tf_pesquisaglobal7.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using SearchStatement::CaseOption;

Q_DECLARE_METATYPE(SearchStatement::CaseOption)

namespace {

// Every test opens the dialog over this statement, so all its WHERE and ORDER BY lines wrap these
// three columns; in grid terms CODIGO is column 0, NOME is column 1 and CIDADE is column 2.
const QString CustomerSql = u"SELECT CODIGO, NOME, CIDADE FROM cliente"_s;
// Ten thousand copies of one letter. No customer name contains it, so a search on it must return
// no rows while the whole text still reaches the WHERE line.
const QString LongText = QString(10000, u'A');

// Lets a data row spell its expected codes as codes({1, 2}). An empty brace list gives an empty
// list, which the tests use for searches that match nothing.
QList<qint64> codes(std::initializer_list<qint64> list)
{
    return QList<qint64>(list);
}

// Counts the searches it runs, so a test sees one key press start exactly one.
class CountingDialog : public TF_PesquisaGlobal7
{
public:
    // Reset to zero in init(). A test can then compare it with 0 or 1 to prove how many searches
    // one key or menu entry started.
    int searches = 0;
    void B_LocalizaClick() override
    {
        ++searches;
        TF_PesquisaGlobal7::B_LocalizaClick();
    }
};

} // namespace

class TstPesquisaGlobal7 : public QObject
{
    Q_OBJECT

private:
    SearchFixture fx;
    // One dialog serves every test. It is created in initTestCase and deleted in cleanupTestCase,
    // so the search text, the case option and the operator carry from one call to the next;
    // secondCallKeepsTheSearch and the sort-arrow tests rely on that.
    CountingDialog *dialog = nullptr;

    // Opens the dialog, runs `action` once it is shown and closes it (cancel) if the
    // action left it open. Returns what Open returned.
    QVariant run(const QString &sql, int resultField, int defaultField, int defaultOperator,
                 pgStyle style, const QString &orderField,
                 const std::function<void(CountingDialog *)> &action)
    {
        // The action runs while Open is blocked in the modal loop. Open's return value is
        // therefore read only after the action closes the dialog, or after the reject here closes
        // it.
        whenModalShown([this, action](QWidget *modal) {
            QCOMPARE(modal, dialog);
            action(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        // The arguments are passed through unchanged. resultField and defaultField count the
        // statement's columns from 1, and defaultOperator counts the entries of ComboBox2 from 1;
        // for example, 1 selects the first entry and 3 selects the third.
        return dialog->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }

    // The CODIGO of every row in the grid's order.
    static QList<qint64> gridCodes(TF_PesquisaGlobal7 *d)
    {
        QList<qint64> list;
        // The column is looked up by name, not by position. This keeps the helper working when a
        // ROWID column comes before CODIGO, as in rowIdStaysHiddenAfterASearch, where CODIGO is at
        // index 1.
        const int column = d->cdsMain->fieldByName(u"CODIGO"_s)->index();
        // Rows are read in the data set's own order. After a reorder, the list therefore shows the
        // new ORDER BY, not the insertion order.
        for (qsizetype row = 0; row < d->cdsMain->recordCount(); ++row)
            list << d->cdsMain->valueAt(row, column).toLongLong();
        return list;
    }

    static QStringList statement(const QString &sql, const QString &where, const QString &orderBy)
    {
        // Builds the line layout expected of the dialog's query: the caller's SQL wrapped as a
        // subquery, then the WHERE marker, then the optional WHERE line, then the ORDER BY marker.
        // When a search has run, index 4 is always the WHERE line; other tests read that line with
        // sql().at(4).
        QStringList entries{u"SELECT * FROM ("_s, sql, u")"_s, SearchStatement::WhereMarker};
        if (!where.isEmpty())
            entries << where;
        entries << SearchStatement::OrderByMarker;
        // With no order field and no title click, nothing follows the ORDER BY marker. The
        // secondCallKeepsTheSearch case uses this to expect the caller's bare statement.
        if (!orderBy.isEmpty())
            entries << orderBy;
        return entries;
    }

    static void search(TF_PesquisaGlobal7 *d, CaseOption option, const QString &text)
    {
        // The three radio buttons are exclusive, so checking one clears the option left by an
        // earlier test on the shared dialog.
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
        // The button itself is not clicked. Setting the text and calling B_LocalizaClick directly
        // makes the search run even when the text is empty and the button is disabled.
        d->Word_Search->setText(text);
        // Several rows end the search with a silent abort, as from a button.
        ErrorDisplay::run(d, [d] { d->B_LocalizaClick(); });
    }

    static void activate(QWidget *w)
    {
        // Key tests that send keys to a window handle need the dialog to be the active window
        // first, or the keys go nowhere.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    static void clickTitle(TF_PesquisaGlobal7 *d, int column)
    {
        QHeaderView *titles = d->DBGrid1->horizontalHeader();
        // The click lands 4 pixels inside the left edge of the section and halfway down the
        // header. This keeps it on the wanted title and off the resize border between two titles.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(column) + 4, titles->height() / 2));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The customer table holds twelve rows. Code 10 has a NULL name, so searches matching
        // every name return the other eleven codes. Code 11's name is itself a quoted statement,
        // and several names differ only in letter case or in accents, to separate the three case
        // options.
        fx.start();
        fx.exec(u"CREATE TABLE cliente (CODIGO NUMBER(6,0) NOT NULL, NOME VARCHAR2(60),"
                " CIDADE VARCHAR2(40))"_s);
        fx.exec(u"INSERT INTO cliente VALUES"
                " (1, 'ABC', 'Curitiba'), (2, 'Abc', 'Chapecó'), (3, 'abc', 'Concórdia'),"
                " (4, 'D''AVILA', 'Joaçaba'), (5, 'AÇOUGUE CENTRAL', 'São Paulo'),"
                " (6, 'açougue do zé', 'Xanxerê'), (7, '50% OFF', 'Blumenau'),"
                " (8, 'A_B', 'Lages'), (9, 'AXB', 'Itajaí'), (10, NULL, 'Videira'),"
                " (11, '''; drop table x; --', 'Brusque'), (12, 'ZULU', 'Andradina')"_s);
        // The table the hostile search text names.
        fx.exec(u"CREATE TABLE x (n NUMBER(1,0))"_s);
        // One row in x, so after hostile searches the combined count of cliente and x must still
        // be 12 + 1 = 13.
        fx.exec(u"INSERT INTO x VALUES (1)"_s);
        dialog = new CountingDialog;
    }

    void cleanupTestCase()
    {
        delete dialog;
        fx.stop();
    }

    void init()
    {
        fx.messages.clear();
        dialog->searches = 0;
    }

    void cleanup()
    {
        // Checked after every test: the data set has been closed, no busy cursor is left pushed,
        // and no error message was shown that the test did not expect and clear.
        QVERIFY(!dialog->cdsMain->isOpen());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(u'\n')));
    }

    void windowLook()
    {
        // The expected title ends in a space.
        QCOMPARE(dialog->windowTitle(), u"Pesquisa "_s);
        QCOMPARE(dialog->objectName(), u"F_PesquisaGlobal7"_s);
        QCOMPARE(dialog->ToolBar->height(), 37);
        QCOMPARE(dialog->Panel1->height(), 54);
        QVERIFY(dialog->B_Tabela->isHidden());
        QVERIFY(dialog->DBGrid1->horizontalHeader()->font().bold());
        QVERIFY(dialog->DBGrid1->showGrid());
        QCOMPARE(dialog->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QStringList operators;
        // Collects the operator entries in combo order; the position of each entry plus one is the
        // defaultOperator number the tests pass to Open.
        for (int i = 0; i < dialog->ComboBox2->count(); ++i)
            operators << dialog->ComboBox2->itemText(i);
        QCOMPARE(operators, (QStringList{u"Iniciado"_s, u"Finalizado"_s, u"Contendo"_s, u"="_s,
                                         u"<"_s, u"<="_s, u">"_s, u">="_s, u"<>"_s}));
    }

    void closingReturnsTheCurrentRowOrNull_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("expected");
        // With CODIGO order, grid row 3 is code 4, whose NOME is D'AVILA. resultField 2 picks NOME
        // from the current row whatever grid column the cursor is on.
        const QVariant name = u"D'AVILA"_s;
        QTest::addRow("OK button") << u"okButton"_s << name;
        QTest::addRow("Enter in the grid") << u"enter"_s << name;
        QTest::addRow("double-click") << u"doubleClick"_s << name;
        QTest::addRow("OK menu entry") << u"okMenu"_s << name;
        QTest::addRow("Esc") << u"escape"_s << QVariant();
        QTest::addRow("Cancel button") << u"cancelButton"_s << QVariant();
        QTest::addRow("Cancel menu entry") << u"cancelMenu"_s << QVariant();
    }

    void closingReturnsTheCurrentRowOrNull()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, expected);
        const QVariant result = run(CustomerSql, 2, 2, 1, pgWordSearch, u"CODIGO"_s,
                                    [&](CountingDialog *d) {
            activate(d);
            TDBGrid *grid = d->DBGrid1;
            // Column 2 (CIDADE) is chosen on purpose, to show that the returned value comes from
            // the result field and not from the current cell.
            const QModelIndex cell = grid->model()->index(3, 2);
            grid->setCurrentIndex(cell);
            grid->setFocus();
            if (how == u"okButton")
                QTest::mouseClick(d->B_OK, Qt::LeftButton);
            else if (how == u"enter")
                QTest::keyClick(grid, Qt::Key_Return);
            else if (how == u"doubleClick") {
                // A widget's double-click arrives after the first click, as from a mouse.
                const QPoint at = grid->visualRect(cell).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
            else if (how == u"okMenu")
                d->OK1->trigger();
            else if (how == u"escape")
                QTest::keyClick(grid, Qt::Key_Escape);
            else if (how == u"cancelButton")
                QTest::mouseClick(d->B_Cancela, Qt::LeftButton);
            else if (how == u"cancelMenu")
                d->Cancela1->trigger();
            // Every way of closing, accepting or cancelling, must hide the dialog inside the
            // action; otherwise run() would cancel it and the OK cases would return null.
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(result, expected);
    }

    // Esc with one of the drop-down lists open closes that list alone, however the list
    // was opened and whichever window the window system hands the key to; the next Esc
    // cancels the dialog.
    void escapeWithAListOpenClosesOnlyTheList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("keyToPopup");
        // Both drop-down lists are checked: ComboBox1 holds the column names and ComboBox2 holds
        // the operators.
        for (const char *list : {"ComboBox1", "ComboBox2"}) {
            QTest::addRow("%s, Alt+Down, key to the dialog", list) << list << u"altDown"_s << false;
            QTest::addRow("%s, F4, key to the list", list) << list << u"f4"_s << true;
            QTest::addRow("%s, click, key to the list", list) << list << u"click"_s << true;
            QTest::addRow("%s, click, key to the dialog", list) << list << u"click"_s << false;
        }
    }

    void escapeWithAListOpenClosesOnlyTheList()
    {
        QFETCH(QString, list);
        QFETCH(QString, opener);
        QFETCH(bool, keyToPopup);
        const QVariant result = run(CustomerSql, 2, 2, 1, pgWordSearch, u"CODIGO"_s, [&](CountingDialog *d) {
            activate(d);
            auto *combo = d->findChild<QComboBox *>(list);
            QVERIFY(combo);
            combo->setFocus();
            if (opener == u"altDown")
                QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
            else if (opener == u"f4")
                QTest::keyClick(combo, Qt::Key_F4);
            else
                QTest::mouseClick(combo, Qt::LeftButton);
            QTRY_VERIFY(combo->view()->isVisible());
            QWidget *popup = QApplication::activePopupWidget();
            QVERIFY(popup);
            // Sending the key to a window handle goes through the window system path, unlike a key
            // sent to a widget. keyToPopup chooses whether the popup or the dialog receives the
            // first Esc.
            QTest::keyClick(keyToPopup ? popup->windowHandle() : d->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!combo->view()->isVisible());
            QVERIFY(d->isVisible());
            // Closing a list must not start a search as a side effect.
            QCOMPARE(d->searches, 0);
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(result.isNull());
        // The second Esc leaves the dialog Rejected, matching the null result that Open returned.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void resultKeepsTheDatabaseType()
    {
        const QVariant code = run(CustomerSql, 1, 2, 1, pgWordSearch, u"CODIGO"_s,
                                  [](CountingDialog *d) { d->B_OKClick(); });
        // Any of the three numeric types is accepted, since the test does not depend on how the
        // driver maps NUMBER(6,0). Only the value must be the number and not its text.
        QVERIFY(code.metaType() == QMetaType::fromType<qint32>()
                || code.metaType() == QMetaType::fromType<qint64>()
                || code.metaType() == QMetaType::fromType<double>());
        // resultField 1 is CODIGO, and B_OKClick on the freshly opened grid accepts its first row,
        // code 1.
        QCOMPARE(code.toLongLong(), 1);
    }

    // Each search replaces the WHERE line and keeps the order; each reorder replaces the
    // ORDER BY line and keeps the search.
    void statementAfterSearchAndReorder_data()
    {
        QTest::addColumn<QString>("orderField");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QList<qint64>>("rows");
        const QString startsA = uR"(WHERE Upper("NOME") LIKE 'A%')"_s;
        const QString byCode = uR"(ORDER BY "CODIGO")"_s;
        const QString byName = uR"(ORDER BY "NOME")"_s;
        const QString byCity = uR"(ORDER BY "CIDADE")"_s;
        // With no search, the WHERE line is absent and the caller's order field alone fills the
        // ORDER BY line.
        QTest::addRow("as opened") << u"CODIGO"_s << QStringList() << QString() << byCode
                                   << codes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        // The spaces around the order field are dropped before quoting, giving ORDER BY "CIDADE".
        // The rows come back by city: Andradina 12, Blumenau 7, Brusque 11, and so on up to
        // Xanxerê 6.
        QTest::addRow("opened with a padded order field")
            << u"  CIDADE "_s << QStringList() << QString() << byCity
            << codes({12, 7, 11, 2, 3, 1, 9, 4, 8, 5, 10, 6});
        QTest::addRow("search") << u"CODIGO"_s << QStringList{u"search a"_s} << startsA << byCode
                                << codes({1, 2, 3, 5, 6, 8, 9});
        // A title click works even when Open got no order field. Title 1 is NOME; the expected
        // order puts the NULL name (10) first and upper-case letters before lower-case ones, so
        // ABC (1) comes before abc (3).
        QTest::addRow("reorder without a first order")
            << QString() << QStringList{u"title 1"_s} << QString() << byName
            << codes({10, 11, 7, 1, 9, 8, 2, 5, 4, 12, 3, 6});
        QTest::addRow("search then reorder")
            << u"CODIGO"_s << QStringList{u"search a"_s, u"title 1"_s} << startsA << byName
            << codes({1, 9, 8, 2, 5, 3, 6});
        // The search keeps the ORDER BY "CIDADE" set by the earlier click, so the seven names
        // starting with A come back in city order.
        QTest::addRow("reorder then search")
            << u"CODIGO"_s << QStringList{u"title 2"_s, u"search a"_s} << startsA << byCity
            << codes({2, 3, 1, 9, 8, 5, 6});
        // "ab" matches fewer rows than "a". The final list equals a single search for "a", showing
        // that the second WHERE line replaced the first and did not add to it.
        QTest::addRow("second search replaces the first")
            << u"CODIGO"_s << QStringList{u"search ab"_s, u"search a"_s} << startsA << byCode
            << codes({1, 2, 3, 5, 6, 8, 9});
        QTest::addRow("second reorder replaces the first")
            << u"CODIGO"_s << QStringList{u"title 1"_s, u"title 2"_s} << QString() << byCity
            << codes({12, 7, 11, 2, 3, 1, 9, 4, 8, 5, 10, 6});
        // Clicking the same title again keeps ascending order rather than reversing it.
        QTest::addRow("same title twice")
            << u"CODIGO"_s << QStringList{u"title 2"_s, u"title 2"_s} << QString() << byCity
            << codes({12, 7, 11, 2, 3, 1, 9, 4, 8, 5, 10, 6});
        QTest::addRow("search, reorder, search")
            << u"CODIGO"_s << QStringList{u"search ab"_s, u"title 2"_s, u"search a"_s} << startsA
            << byCity << codes({2, 3, 1, 9, 8, 5, 6});
    }

    void statementAfterSearchAndReorder()
    {
        QFETCH(QString, orderField);
        QFETCH(QStringList, steps);
        QFETCH(QString, where);
        QFETCH(QString, orderBy);
        QFETCH(QList<qint64>, rows);
        run(CustomerSql, 1, 2, 1, pgWordSearch, orderField, [&](CountingDialog *d) {
            for (const QString &step : std::as_const(steps)) {
                // Splits a step such as "title 2" or "search ab" at its first space: the rest of
                // the step is the column number or the search text.
                const QString argument = step.section(u' ', 1);
                if (step.startsWith(u"search"))
                    search(d, CaseOption::Upper, argument);
                else
                    clickTitle(d, argument.toInt());
            }
            QCOMPARE(d->query->sql(), statement(CustomerSql, where, orderBy));
            QCOMPARE(gridCodes(d), rows);
            // Searches that find several rows, and reorders, leave the dialog open.
            QVERIFY(d->isVisible());
        });
    }

    // The WHERE line and the rows of one search, for each operator and case option;
    // exactly one row closes the dialog with that row's code.
    void searchPredicates_data()
    {
        QTest::addColumn<int>("operatorNo");
        QTest::addColumn<CaseOption>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QList<qint64>>("rows");
        const auto U = CaseOption::Upper, L = CaseOption::Lower, I = CaseOption::Identical;
        // Every code except 10, whose NOME is NULL and so fails any comparison, even LIKE '%%'.
        const QList<qint64> nonNull = codes({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12});
        auto row = [](const char *name, int op, CaseOption option, const QString &text,
                      const QString &where, const QList<qint64> &rows) {
            QTest::addRow("%s", name) << op << option << text << where << rows;
        };
        row("upper starts", 1, U, u"abc"_s, uR"(WHERE Upper("NOME") LIKE 'ABC%')"_s, codes({1, 2, 3}));
        row("lower starts", 1, L, u"ABC"_s, uR"(WHERE Lower("NOME") LIKE 'abc%')"_s, codes({1, 2, 3}));
        // Without a case function only the lower-case row 3 matches; rows 1 and 2 differ in case.
        row("identical starts", 1, I, u"abc"_s, uR"(WHERE "NOME" LIKE 'abc%')"_s, codes({3}));
        // The spaces around the search text are dropped before it goes into the literal.
        row("trimmed text", 1, U, u"  abc  "_s, uR"(WHERE Upper("NOME") LIKE 'ABC%')"_s,
            codes({1, 2, 3}));
        row("upper accented", 3, U, u"açougue"_s, uR"(WHERE Upper("NOME") LIKE '%AÇOUGUE%')"_s,
            codes({5, 6}));
        row("lower accented", 3, L, u"AÇOUGUE"_s, uR"(WHERE Lower("NOME") LIKE '%açougue%')"_s,
            codes({5, 6}));
        // The identical option does not fold case, so AÇOUGUE CENTRAL (5) no longer matches and
        // only code 6 does.
        row("identical accented", 3, I, u"açougue"_s, uR"(WHERE "NOME" LIKE '%açougue%')"_s,
            codes({6}));
        row("ends", 2, U, u"b"_s, uR"(WHERE Upper("NOME") LIKE '%B')"_s, codes({8, 9}));
        // The apostrophe in the text is doubled inside the literal, so D'AVILA is compared as one
        // string.
        row("equal with apostrophe", 4, U, u"d'avila"_s, uR"(WHERE Upper("NOME") = 'D''AVILA')"_s,
            codes({4}));
        // An empty text with "=" compares with the empty literal. No name in the table equals it,
        // so no row is found.
        row("equal empty upper", 4, U, QString(), uR"(WHERE Upper("NOME") = '')"_s, codes({}));
        row("equal empty identical", 4, I, QString(), uR"(WHERE "NOME" = '')"_s, codes({}));
        // "Contendo" around an empty text becomes '%%', which matches every non-NULL name.
        row("contains empty upper", 3, U, QString(), uR"(WHERE Upper("NOME") LIKE '%%')"_s, nonNull);
        row("contains empty identical", 3, I, QString(), uR"(WHERE "NOME" LIKE '%%')"_s, nonNull);
        // The comparison runs on the stored text. With 'B', names starting with a digit, a quote
        // or A come first, while lower-case names fall after it.
        row("less", 5, I, u"B"_s, uR"(WHERE "NOME" < 'B')"_s, codes({1, 2, 5, 7, 8, 9, 11}));
        row("less or equal", 6, I, u"ABC"_s, uR"(WHERE "NOME" <= 'ABC')"_s, codes({1, 7, 11}));
        // Upper-case Z sorts before lower-case letters, so abc (3) and açougue (6) are greater
        // than 'Z' along with ZULU (12).
        row("greater", 7, I, u"Z"_s, uR"(WHERE "NOME" > 'Z')"_s, codes({3, 6, 12}));
        row("greater or equal", 8, U, u"zulu"_s, uR"(WHERE Upper("NOME") >= 'ZULU')"_s, codes({12}));
        row("different", 9, U, u"abc"_s, uR"(WHERE Upper("NOME") <> 'ABC')"_s,
            codes({4, 5, 6, 7, 8, 9, 11, 12}));
        // A percent typed by the user is left unescaped and stays a wildcard; '%%%' therefore
        // matches the same eleven non-NULL names as an empty text.
        row("percent keeps its meaning", 3, U, u"%"_s, uR"(WHERE Upper("NOME") LIKE '%%%')"_s,
            nonNull);
        // The underscore stays a one-character wildcard, so A_B also matches AXB (9).
        row("underscore keeps its meaning", 1, I, u"A_B"_s, uR"(WHERE "NOME" LIKE 'A_B%')"_s,
            codes({8, 9}));
        row("percent in the text", 1, I, u"50%"_s, uR"(WHERE "NOME" LIKE '50%%')"_s, codes({7}));
        // The leading quote is doubled. The whole text stays inside one literal and only code 11,
        // whose name is that text, is found.
        row("statement in the text", 3, I, u"'; drop table x; --"_s,
            uR"(WHERE "NOME" LIKE '%''; drop table x; --%')"_s, codes({11}));
        row("statement equal", 4, I, u"'; drop table x; --"_s,
            uR"(WHERE "NOME" = '''; drop table x; --')"_s, codes({11}));
        // The ten-thousand-letter text is placed in the literal without being cut short, and it
        // matches nothing.
        row("10,000 characters", 3, I, LongText, uR"(WHERE "NOME" LIKE '%)"_s + LongText + u"%'"_s,
            codes({}));
    }

    void searchPredicates()
    {
        QFETCH(int, operatorNo);
        QFETCH(CaseOption, option);
        QFETCH(QString, text);
        QFETCH(QString, where);
        QFETCH(QList<qint64>, rows);
        bool closed = false;
        const QVariant result = run(CustomerSql, 1, 2, operatorNo, pgWordSearch, u"CODIGO"_s,
                                    [&](CountingDialog *d) {
            search(d, option, text);
            QCOMPARE(d->query->sql(), statement(CustomerSql, where, uR"(ORDER BY "CODIGO")"_s));
            QCOMPARE(gridCodes(d), rows);
            // Read inside the action because run() cancels a dialog still open afterwards, which
            // would hide the difference.
            closed = !d->isVisible();
        });
        // The single-row rule: exactly one match accepts at once and returns that row's code. Zero
        // or several rows keep the dialog open and make Open return null after the cancel.
        QCOMPARE(closed, rows.size() == 1);
        QCOMPARE(result.isNull(), rows.size() != 1);
        if (rows.size() == 1)
            QCOMPARE(result.toLongLong(), rows.first());
        // The typed statement never ran as SQL.
        Query check(&fx.connection());
        check.setSql(u"SELECT (SELECT count(*) FROM cliente) + (SELECT count(*) FROM x)"_s);
        check.open();
        // Both tables still hold their rows (12 + 1). The statement text typed into the search
        // never executed as its own command.
        QCOMPARE(check.value(0).toInt(), 13);
    }

    // The title of the column that orders the rows shows the ascending arrow: the order
    // column of the call, then the last title clicked, also when clicked twice.
    void orderColumnShowsTheSortArrow_data()
    {
        QTest::addColumn<QString>("orderField");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("arrowOn");
        // With no order field and no click, the header still shows the indicator, but on no
        // section (-1).
        QTest::addRow("no order") << QString() << QList<int>{} << -1;
        QTest::addRow("order column") << u"CIDADE"_s << QList<int>{} << 2;
        // The order field is matched against the column names after trimming and ignoring letter
        // case, so " cidade " puts the arrow on CIDADE (2).
        QTest::addRow("order column in other letters") << u" cidade "_s << QList<int>{} << 2;
        // A name that is not a column leaves the arrow on no section.
        QTest::addRow("unknown order column") << u"OUTRA"_s << QList<int>{} << -1;
        QTest::addRow("title click") << u"CIDADE"_s << QList<int>{1} << 1;
        QTest::addRow("same title twice") << QString() << QList<int>{1, 1} << 1;
        QTest::addRow("another title") << QString() << QList<int>{1, 0} << 0;
    }

    void orderColumnShowsTheSortArrow()
    {
        QFETCH(QString, orderField);
        QFETCH(QList<int>, clicks);
        QFETCH(int, arrowOn);
        // A previous call's arrow must not carry over.
        run(CustomerSql, 1, 2, 1, pgWordSearch, u"NOME"_s, [](CountingDialog *) {});
        run(CustomerSql, 1, 2, 1, pgWordSearch, orderField, [&](CountingDialog *d) {
            for (int column : std::as_const(clicks))
                clickTitle(d, column);
            QHeaderView *titles = d->DBGrid1->horizontalHeader();
            QVERIFY(titles->isSortIndicatorShown());
            QCOMPARE(titles->sortIndicatorSection(), arrowOn);
            QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
        });
    }

    void quoteInsideAColumnNameIsDoubled()
    {
        // The alias contains a doubled double quote. Its column name is NO"ME with a single quote
        // character, as ComboBox1 shows.
        const QString sql = uR"(SELECT CODIGO, NOME AS "NO""ME" FROM cliente)"_s;
        run(sql, 1, 2, 1, pgWordSearch, QString(), [&](CountingDialog *d) {
            QCOMPARE(d->ComboBox1->currentText(), u"NO\"ME"_s);
            search(d, CaseOption::Upper, u"a"_s);
            clickTitle(d, 1);
            // When the name is put back into the statement it is quoted again, so the inner quote
            // is doubled in both the WHERE and the ORDER BY lines.
            QCOMPARE(d->query->sql(), statement(sql, uR"(WHERE Upper("NO""ME") LIKE 'A%')"_s,
                                                uR"(ORDER BY "NO""ME")"_s));
            // The seven names starting with A, now ordered by name: ABC 1, AXB 9, A_B 8, Abc 2,
            // AÇOUGUE CENTRAL 5, abc 3, açougue do zé 6.
            QCOMPARE(gridCodes(d), codes({1, 9, 8, 2, 5, 3, 6}));
        });
    }

    // A ROWID column is hidden, left out of the column list, and still counted by
    // DefaultField and ResultField.
    void rowIdColumn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("defaultField");
        QTest::addColumn<QString>("selected");
        const QString upper = uR"(SELECT CODIGO, rowid AS "ROWID", NOME, CIDADE FROM cliente)"_s;
        const QString mixed = uR"(SELECT CODIGO, rowid AS "RowId", NOME, CIDADE FROM cliente)"_s;
        // DefaultField counts ROWID as column 2, so 3 selects NOME even though NOME is second in
        // the list without ROWID.
        QTest::addRow("after ROWID") << upper << 3 << u"NOME"_s;
        QTest::addRow("after RowId") << mixed << 3 << u"NOME"_s;
        QTest::addRow("last after ROWID") << upper << 4 << u"CIDADE"_s;
        QTest::addRow("before ROWID") << upper << 1 << u"CODIGO"_s;
        // Pointing DefaultField at ROWID itself selects nothing in the list.
        QTest::addRow("ROWID itself") << mixed << 2 << QString();
        QTest::addRow("beyond the columns") << upper << 5 << QString();
        // Zero, like a number past the last column, leaves the column list with no selection.
        QTest::addRow("zero") << upper << 0 << QString();
    }

    void rowIdColumn()
    {
        QFETCH(QString, sql);
        QFETCH(int, defaultField);
        QFETCH(QString, selected);
        // resultField 3 also counts ROWID: in this statement column 3 is NOME.
        const QVariant result = run(sql, 3, defaultField, 1, pgWordSearch, u"CODIGO"_s,
                                    [&](CountingDialog *d) {
            QStringList columns;
            for (int i = 0; i < d->ComboBox1->count(); ++i)
                columns << d->ComboBox1->itemText(i);
            QCOMPARE(columns, (QStringList{u"CODIGO"_s, u"NOME"_s, u"CIDADE"_s}));
            // A list with no current index reports an empty string for no selection, matching the
            // empty expected value.
            QCOMPARE(d->ComboBox1->currentIndex() < 0 ? QString() : d->ComboBox1->currentText(),
                     selected);
            QVERIFY(d->DBGrid1->isColumnHidden(1));
            QVERIFY(!d->DBGrid1->isColumnHidden(0) && !d->DBGrid1->isColumnHidden(2));
            // Still hidden after a reorder, and the grid's column is a visible one.
            clickTitle(d, 3);
            QVERIFY(d->DBGrid1->isColumnHidden(1));
            QCOMPARE(d->DBGrid1->currentIndex().column(), 3);
            // Row 1 in city order is Blumenau, code 7. Column 0 is chosen to show that the result
            // comes from NOME whatever column is current.
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 0));
            d->B_OKClick();
        });
        // Second by city: Blumenau.
        QCOMPARE(result, QVariant(u"50% OFF"_s));
    }

    void rowIdStaysHiddenAfterASearch()
    {
        const QString sql = uR"(SELECT rowid AS "rowid", CODIGO, NOME FROM cliente)"_s;
        run(sql, 2, 3, 1, pgWordSearch, u"CODIGO"_s, [&](CountingDialog *d) {
            search(d, CaseOption::Upper, u"a"_s);
            QCOMPARE(gridCodes(d), codes({1, 2, 3, 5, 6, 8, 9}));
            QVERIFY(d->DBGrid1->isColumnHidden(0));
            // The current column moves to 1, the first visible column, since column 0 is the
            // hidden rowid.
            QCOMPARE(d->DBGrid1->currentIndex().column(), 1);
        });
    }

    void singleRowAcceptsAtOnce()
    {
        // Operator 4 is "=" and resultField 3 is CIDADE. "zulu" in upper case matches only ZULU
        // (12), so the search alone accepts the dialog with that row's city.
        const QVariant result = run(CustomerSql, 3, 2, 4, pgWordSearch, QString(),
                                    [](CountingDialog *d) {
            search(d, CaseOption::Upper, u"zulu"_s);
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Accepted));
        });
        QCOMPARE(result, QVariant(u"Andradina"_s));
    }

    // Enter in the search text searches once and leaves the focus there: with several rows
    // the first is current; with none the grid says so, and typing goes on in the text.
    void enterInTheSearchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addRow("several rows") << u"a"_s << 7;
        QTest::addRow("no row") << u"nada"_s << 0;
    }

    void enterInTheSearchText()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        run(CustomerSql, 1, 2, 1, pgWordSearch, u"CODIGO"_s, [&](CountingDialog *d) {
            activate(d);
            d->RadioMaiuscula->setChecked(true);
            d->Word_Search->setFocus();
            d->Word_Search->setText(text);
            // Move the grid off its first row, so the search visibly puts it back.
            d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(4, 1));
            // One Return in the text starts exactly one search. It must not also trigger the OK
            // default and close the dialog.
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            QCOMPARE(d->searches, 1);
            QVERIFY(d->isVisible());
            QCOMPARE(d->cdsMain->recordCount(), rows);
            QCOMPARE(d->focusWidget(), d->Word_Search);
            QCOMPARE(d->DBGrid1->emptyLabel()->isVisible(), rows == 0);
            // The label text is checked even when the label is hidden, so it is ready for the
            // empty case.
            QCOMPARE(d->DBGrid1->emptyLabel()->text(), u"Nenhum registro encontrado"_s);
            if (rows > 0) {
                QCOMPARE(d->DBGrid1->currentIndex().row(), 0);
                // recNo counts from 1, so the grid's row 0 is record 1.
                QCOMPARE(d->cdsMain->recNo(), 1);
            }
            // Focus stays in the text after the search, so the next key is appended there.
            QTest::keyClicks(d->Word_Search, u"x"_s);
            QCOMPARE(d->Word_Search->text(), text + u"x"_s);
        });
    }

    // Enter with no row to accept does nothing, wherever the focus is but in the search
    // text; the next search that finds rows takes the words away.
    void enterWithoutRowsKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addRow("grid") << u"DBGrid1"_s;
        QTest::addRow("column list") << u"ComboBox1"_s;
        QTest::addRow("case option") << u"RadioIdentico"_s;
    }

    void enterWithoutRowsKeepsTheDialogOpen()
    {
        QFETCH(QString, focus);
        const QVariant result = run(CustomerSql, 2, 2, 1, pgWordSearch, u"CODIGO"_s, [&](CountingDialog *d) {
            activate(d);
            d->RadioMaiuscula->setChecked(true);
            d->Word_Search->setFocus();
            d->Word_Search->setText(u"nada"_s);
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            auto *target = d->findChild<QWidget *>(focus);
            QVERIFY(target);
            target->setFocus();
            // Both the main Return key and the keypad Enter are tried, with focus on the widget
            // from the data row.
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
            QTest::keyClick(d->windowHandle(), Qt::Key_Enter);
            QVERIFY(d->isVisible());
            QVERIFY(d->DBGrid1->emptyLabel()->isVisible());
            d->Word_Search->setFocus();
            d->Word_Search->setText(u"a"_s);
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            // "a" with the upper case option matches seven names, and the empty-grid label must go
            // away.
            QCOMPARE(d->cdsMain->recordCount(), 7);
            QVERIFY(!d->DBGrid1->emptyLabel()->isVisible());
            d->DBGrid1->setFocus();
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        // In CODIGO order the first row is code 1, and resultField 2 gives its NOME.
        QCOMPARE(result, QVariant(u"ABC"_s));
    }

    // A key or menu entry runs the search also while its button is disabled.
    void keysSearchWithAnEmptyText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("F3") << u"f3"_s;
        QTest::addRow("Enter") << u"enter"_s;
        QTest::addRow("menu entry") << u"menu"_s;
    }

    void keysSearchWithAnEmptyText()
    {
        QFETCH(QString, how);
        // Operator 3 is "Contendo". With the identical option and an empty text it gives LIKE
        // '%%'.
        run(CustomerSql, 1, 2, 3, pgWordSearch, u"CODIGO"_s, [&](CountingDialog *d) {
            activate(d);
            d->RadioIdentico->setChecked(true);
            d->Word_Search->clear();
            // The button follows the text, so it is disabled here; the keys and the menu entry
            // must still search.
            QVERIFY(!d->B_Localiza->isEnabled());
            d->Word_Search->setFocus();
            if (how == u"f3")
                QTest::keyClick(d->Word_Search, Qt::Key_F3);
            else if (how == u"enter")
                QTest::keyClick(d->Word_Search, Qt::Key_Enter);
            else
                d->Pesquisar1->trigger();
            QCOMPARE(d->searches, 1);
            // Index 4 is the WHERE line in the layout built by statement().
            QCOMPARE(d->query->sql().at(4), uR"(WHERE "NOME" LIKE '%%')"_s);
            // Eleven rows: every non-NULL name.
            QCOMPARE(d->cdsMain->recordCount(), 11);
        });
    }

    void searchButtonFollowsTheText()
    {
        run(CustomerSql, 1, 2, 1, pgWordSearch, QString(), [](CountingDialog *d) {
            d->Word_Search->setText(u"x"_s);
            QVERIFY(d->B_Localiza->isEnabled());
            d->Word_Search->clear();
            QVERIFY(!d->B_Localiza->isEnabled());
            // Emptying the text disables the button but does not hide it.
            QVERIFY(d->B_Localiza->isVisible());
        });
    }

    void singleStyleOffersTheGridAlone()
    {
        const QVariant result = run(CustomerSql, 2, 2, 1, pgSingle, u"CODIGO"_s,
                                    [](CountingDialog *d) {
            activate(d);
            // Tag is 0 here and 1 in the second call of secondCallKeepsTheSearch.
            QCOMPARE(d->Tag, 0);
            QVERIFY(d->Panel1->isHidden());
            QVERIFY(d->B_Localiza->isHidden());
            QVERIFY(!d->Pesquisar1->isEnabled());
            QCOMPARE(d->focusWidget(), d->DBGrid1);
            const QStringList before = d->query->sql();
            // In this style F3 neither counts a search nor changes the statement.
            QTest::keyClick(d->DBGrid1, Qt::Key_F3);
            QCOMPARE(d->searches, 0);
            QCOMPARE(d->query->sql(), before);
            QTest::keyClick(d->DBGrid1, Qt::Key_Down);
            QTest::keyClick(d->DBGrid1, Qt::Key_Return);
        });
        // Down moves from code 1 to code 2, whose NOME is Abc; Return in the grid accepts it.
        QCOMPARE(result, QVariant(u"Abc"_s));
    }

    // The search text, the case option and the operator stay; the next call selects the
    // whole text so typing replaces it, and sets only the two lists.
    void secondCallKeepsTheSearch()
    {
        run(CustomerSql, 1, 2, 3, pgWordSearch, u"CODIGO"_s, [](CountingDialog *d) {
            search(d, CaseOption::Lower, u"açougue"_s);
            QCOMPARE(d->cdsMain->recordCount(), 2);
        });
        // The second call passes defaultField 3 and operator 1, so only the two lists change:
        // CIDADE and the first operator. The text and the lower-case option from the first call
        // stay.
        run(CustomerSql, 1, 3, 1, pgWordSearch, QString(), [](CountingDialog *d) {
            activate(d);
            QCOMPARE(d->Tag, 1);
            QCOMPARE(d->Word_Search->text(), u"açougue"_s);
            // The whole kept text is selected, so typing "xan" afterwards replaces it rather than
            // appending.
            QCOMPARE(d->Word_Search->selectedText(), u"açougue"_s);
            QCOMPARE(d->focusWidget(), d->Word_Search);
            QVERIFY(d->RadioMinuscula->isChecked());
            QVERIFY(d->B_Localiza->isEnabled());
            QCOMPARE(d->ComboBox1->currentText(), u"CIDADE"_s);
            QCOMPARE(d->ComboBox2->currentText(), u"Iniciado"_s);
            // A new call starts from the caller's statement: no search yet.
            QCOMPARE(d->query->sql(), statement(CustomerSql, QString(), QString()));
            QCOMPARE(d->cdsMain->recordCount(), 12);
            QTest::keyClicks(d->Word_Search, u"xan"_s);
            QCOMPARE(d->Word_Search->text(), u"xan"_s);
        });
    }

    void failingStatementLeavesOpen()
    {
        // Open raises the error for a statement that fails, before the dialog is shown, and leaves
        // it hidden. cleanup() then also checks that the data set is closed.
        QVERIFY_THROWS_EXCEPTION(ModuleError, dialog->Open(u"SELECT * FROM nao_existe"_s, 1, 1, 1,
                                                            pgWordSearch, QString()));
        QVERIFY(!dialog->isVisible());
    }

    // A failed search shows the database's message and leaves the new WHERE line and an
    // empty grid; the next search replaces the line again.
    void failedSearchIsShownAndTheNextOneRecovers()
    {
        // Operator 0 selects no entry. The WHERE line then gets an empty operator and the database
        // rejects it.
        run(CustomerSql, 1, 2, 0, pgWordSearch, u"CODIGO"_s, [this](CountingDialog *d) {
            QCOMPARE(d->ComboBox2->currentIndex(), -1);
            search(d, CaseOption::Upper, u"a"_s);
            // Exactly one message, taken from the database error. It is cleared below, before
            // cleanup() demands an empty list.
            QCOMPARE(fx.messages.size(), 1);
            QVERIFY(!QGuiApplication::overrideCursor());
            // The failing line keeps its place at index 4, with two spaces where the operator
            // would be.
            QCOMPARE(d->query->sql().at(4), uR"(WHERE Upper("NOME")  'A')"_s);
            QCOMPARE(d->DBGrid1->model()->rowCount(), 0);
            fx.messages.clear();
            // Index 0 is the first operator, "Iniciado". The same search now builds LIKE 'A%' over
            // the failed line.
            d->ComboBox2->setCurrentIndex(0);
            search(d, CaseOption::Upper, u"a"_s);
            QCOMPARE(d->query->sql(), statement(CustomerSql, uR"(WHERE Upper("NOME") LIKE 'A%')"_s,
                                                uR"(ORDER BY "CODIGO")"_s));
            QCOMPARE(gridCodes(d), codes({1, 2, 3, 5, 6, 8, 9}));
        });
    }

    void resultFieldBeyondTheColumnsSaysHowMany_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("said");
        // The message ends with the column count, in the singular for one column and the plural
        // otherwise.
        QTest::addRow("one column") << u"SELECT NOME FROM cliente"_s << u"ela tem 1 coluna."_s;
        QTest::addRow("three columns") << CustomerSql << u"ela tem 3 colunas."_s;
    }

    void resultFieldBeyondTheColumnsSaysHowMany()
    {
        QFETCH(QString, sql);
        QFETCH(QString, said);
        QString message;
        try {
            // resultField 4 is past the last column in both statements. OK raises a ModuleError
            // that propagates out of Open and is caught here.
            run(sql, 4, 1, 1, pgWordSearch, QString(), [](CountingDialog *d) { d->B_OKClick(); });
        } catch (const ModuleError &e) {
            message = e.message();
        }
        QVERIFY2(message.endsWith(said), qPrintable(message));
    }

    void resultFieldBeyondTheColumnsFails()
    {
        // With defaultField 2, resultField 4 still has no column, so accepting raises the error.
        QVERIFY_THROWS_EXCEPTION(ModuleError,
                                 run(CustomerSql, 4, 2, 1, pgWordSearch, QString(),
                                     [](CountingDialog *d) { d->B_OKClick(); }));
    }

    void emptyResultAcceptedIsNull()
    {
        const QVariant result = run(CustomerSql, 1, 2, 4, pgWordSearch, QString(),
                                    [](CountingDialog *d) {
            // Operator 4 is "=" with the identical option; no name equals this text, so the grid
            // is empty.
            search(d, CaseOption::Identical, u"ninguém"_s);
            QCOMPARE(d->cdsMain->recordCount(), 0);
            // Accepting with no current row makes Open return null instead of raising an error.
            d->B_OKClick();
        });
        QVERIFY(result.isNull());
    }
};

// Builds the application object the widget tests need and runs every private slot as a test,
// calling init() and cleanup() around each one.
QTEST_MAIN(TstPesquisaGlobal7)
#include "tst_pesquisaglobal7.moc"
