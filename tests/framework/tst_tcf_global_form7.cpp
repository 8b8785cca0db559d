// Base form: window look, Enter navigation between controls and grid columns,
// provider-flag helpers.
#include "datasetfixture.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "framework/tcf_global_form7.h"
#include "framework/tdbgrid.h"
#include "framework/tnumedit.h"

#include <QFrame>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;

// Each test builds a bare TCF_Global_Form7 with four edits stacked top to bottom. Focus order
// follows creation: m_first, m_skipped, m_number, m_last. Tests send Enter and check where focus
// lands.
class tst_TCF_Global_Form7 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowLook();
    void enterMovesFocusWithoutReachingTheEdit();
    void enterOnLastTabStopWrapsToFirst();
    void otherKeysPassThrough();
    void gridEnterCyclesColumns_data();
    void gridEnterCyclesColumns();
    void otherTableViewsMoveFocus();
    void setFlagKey_data();
    void setFlagKey();
    void setFlagFieldSetsExactFlagsAndClearsRequired();
    void setFlagFieldUnknownNameStopsThere();

private:
    void showForm();

    TCF_Global_Form7 *m_form = nullptr;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_skipped = nullptr;
    TNumEdit *m_number = nullptr;
    QLineEdit *m_last = nullptr;
};

void tst_TCF_Global_Form7::initTestCase()
{
    // Brazilian formats use a comma decimal, which is why a TNumEdit holding 5 shows "5,00".
    FormatSettings::current() = FormatSettings::brazilian();
}

void tst_TCF_Global_Form7::init()
{
    m_form = new TCF_Global_Form7;
    m_first = new QLineEdit(m_form);
    m_first->setGeometry(10, 50, 100, 22);
    m_skipped = new QLineEdit(m_form);
    m_skipped->setGeometry(10, 80, 100, 22);
    // ClickFocus removes it from the tab chain, so Enter from m_first jumps straight to m_number.
    m_skipped->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    m_number = new TNumEdit(m_form);
    m_number->setGeometry(10, 110, 100, 22);
    m_last = new QLineEdit(m_form);
    m_last->setGeometry(10, 140, 100, 22);
}

void tst_TCF_Global_Form7::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

void tst_TCF_Global_Form7::showForm()
{
    m_form->show();
    QApplication::setActiveWindow(m_form);
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void tst_TCF_Global_Form7::windowLook()
{
    QCOMPARE(m_form->windowTitle(), u"<Inserir um Título>"_s);
    QCOMPARE(m_form->size(), QSize(615, 335));
    // Equal minimum and maximum sizes make the window fixed-size.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    // The strip is 37 high: a 5 px top band, a 30 px toolbar at y=5 ending at 35, and a 3 px bevel
    // at y=34 ending at 37. The bevel overlaps the toolbar by one pixel.
    QCOMPARE(m_form->Panel_ToolBar()->geometry(), QRect(0, 0, 615, 37));
    QCOMPARE(m_form->Panel_TopToolBar()->geometry(), QRect(0, 0, 615, 5));
    QCOMPARE(m_form->ToolBar1()->geometry(), QRect(0, 5, 615, 30));
    QCOMPARE(m_form->Template_Separator1()->width(), 4);
    QCOMPARE(m_form->Panel_Separator_1()->size(), QSize(1, 26));
    QCOMPARE(m_form->Bevel_Panel()->geometry(), QRect(0, 34, 615, 3));
    QCOMPARE(m_form->Panel_ToolBar()->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(m_form->font().family(), u"MS Sans Serif"_s);
    // These object names must exist so code can find the strip's parts by name.
    for (const char *name : {"Panel_ToolBar", "Panel_TopToolBar", "ToolBar1", "Template_Separator1",
                             "Panel_Separator_1", "Bevel_Panel"})
        QVERIFY2(m_form->findChild<QWidget *>(QString::fromLatin1(name)), name);

    showForm();
    const QRect screen = m_form->screen()->availableGeometry();
    // A tolerance of 1 px allows for rounding when centring an odd difference.
    QVERIFY(qAbs(m_form->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(m_form->frameGeometry().center().y() - screen.center().y()) <= 1);

    // A derived form of another size keeps the strip across its width.
    m_form->setFixedSize(481, 199);
    QCOMPARE(m_form->Panel_ToolBar()->width(), 481);
    QCOMPARE(m_form->ToolBar1()->width(), 481);
    QCOMPARE(m_form->Bevel_Panel()->width(), 481);
}

void tst_TCF_Global_Form7::enterMovesFocusWithoutReachingTheEdit()
{
    showForm();
    int returns = 0;
    connect(m_first, &QLineEdit::returnPressed, this, [&] { ++returns; });
    m_first->setFocus();
    QTest::keyClick(m_first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_number); // m_skipped is no tab stop
    // returnPressed never fired: the form takes Enter before the edit sees it.
    QCOMPARE(returns, 0);

    // The numeric box would beep on Enter; it never sees it.
    m_number->setValue(5);
    // Keypad Enter is handled the same way, and the value's text is left untouched.
    QTest::keyClick(m_number, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), m_last);
    QCOMPARE(m_number->text(), u"5,00"_s);
}

void tst_TCF_Global_Form7::enterOnLastTabStopWrapsToFirst()
{
    showForm();
    m_last->setFocus();
    QTest::keyClick(m_last, Qt::Key_Return);
    // Enter on the last tab stop wraps focus to the first.
    QCOMPARE(QApplication::focusWidget(), m_first);
}

void tst_TCF_Global_Form7::otherKeysPassThrough()
{
    showForm();
    m_first->setFocus();
    QTest::keyClicks(m_first, u"ab1"_s);
    QTest::keyClick(m_first, Qt::Key_Backspace);
    // Ordinary keys reach the edit: "ab1" then Backspace leaves "ab".
    QCOMPARE(m_first->text(), u"ab"_s);
    QCOMPARE(QApplication::focusWidget(), m_first);
    QTest::keyClick(m_first, Qt::Key_Escape);
    // Escape does not close the form.
    QVERIFY(m_form->isVisible());
}

void tst_TCF_Global_Form7::gridEnterCyclesColumns_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("expected");
    // Two rows, three columns A, B and C.
    const QString three = u"select 1 as A, 2 as B, 3 as C union all select 4, 5, 6"_s;
    QTest::addRow("first to second") << three << 0 << 1;
    QTest::addRow("second to third") << three << 1 << 2;
    QTest::addRow("third wraps to first") << three << 2 << 0;
    // With one column, Enter keeps the selection at column 0.
    QTest::addRow("single column stays") << u"select 1 as A"_s << 0 << 0;
    QTest::addRow("no rows") << u"select 1 as A, 2 as B where 1 = 0"_s << 0 << 1;
}

void tst_TCF_Global_Form7::gridEnterCyclesColumns()
{
    QFETCH(QString, select);
    QFETCH(int, selected);
    QFETCH(int, expected);
    DataSetFixture data(select);
    auto *grid = new TDBGrid(m_form);
    grid->setGeometry(200, 50, 300, 200);
    grid->setDataSet(&data.dataSet);
    showForm();
    int activated = 0;
    connect(grid, &QAbstractItemView::activated, this, [&] { ++activated; });
    grid->setFocus();
    grid->setSelectedIndex(selected);
    // Row is saved so the check after Enter shows the key moved the column, not the row.
    const int row = grid->currentIndex().row();

    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->selectedIndex(), expected);
    QCOMPARE(grid->currentIndex().row(), row);
    QCOMPARE(QApplication::focusWidget(), grid);
    // The Enter still reached the grid.
    QCOMPARE(activated, data.dataSet.isEmpty() ? 0 : 1);
}

void tst_TCF_Global_Form7::otherTableViewsMoveFocus()
{
    auto *view = new QTableView(m_form);
    view->setGeometry(200, 50, 300, 200);
    // Places the view after m_last in the focus chain, so Enter on a plain QTableView moves on and
    // wraps to m_first.
    view->setTabOrder(m_last, view);
    showForm();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_first);
}

// Turns a letter code into provider flags; letters not listed are ignored and order does not
// matter.
static ProviderFlags flagsOf(const QString &text)
{
    ProviderFlags f;
    if (text.contains(u'U'))
        f |= pfInUpdate;
    if (text.contains(u'W'))
        f |= pfInWhere;
    if (text.contains(u'K'))
        f |= pfInKey;
    if (text.contains(u'H'))
        f |= pfHidden;
    return f;
}

void tst_TCF_Global_Form7::setFlagKey_data()
{
    // Flags as letters: U update, W where, K key, H hidden; one entry per field ID, CODE, NAME.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("after");
    // ID starts as UW, CODE as WH and NAME as UWK.
    const QStringList start{u"UW"_s, u"WH"_s, u"UWK"_s};
    // Key fields get U, W and K and lose H; other fields only lose W. CODE "WH" becomes UWK as a
    // key, while NAME "UWK" becomes UK as a non-key.
    QTest::addRow("two keys") << start << QStringList{u"ID"_s, u"CODE"_s}
                              << QStringList{u"UWK"_s, u"UWK"_s, u"UK"_s};
    QTest::addRow("order does not matter") << start << QStringList{u"CODE"_s, u"ID"_s}
                                           << QStringList{u"UWK"_s, u"UWK"_s, u"UK"_s};
    // Names match case-sensitively here, so "id" marks nothing and every field is treated as
    // non-key.
    QTest::addRow("case differs: not a key") << start << QStringList{u"id"_s}
                                             << QStringList{u"U"_s, u"H"_s, u"UK"_s};
    // Unknown names are skipped without an error, unlike SetFlagField.
    QTest::addRow("unknown name ignored") << start << QStringList{u"NOPE"_s, u"NAME"_s}
                                          << QStringList{u"U"_s, u"H"_s, u"UWK"_s};
    QTest::addRow("no keys") << start << QStringList{} << QStringList{u"U"_s, u"H"_s, u"UK"_s};
}

void tst_TCF_Global_Form7::setFlagKey()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, after);
    DataSetFixture data(u"select 1 as ID, 'a' as CODE, 'x' as NAME"_s);
    for (int i = 0; i < 3; ++i)
        data.dataSet.field(i)->setProviderFlags(flagsOf(before.at(i)));
    m_form->SetFlagKey(&data.dataSet, keys);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(data.dataSet.field(i)->providerFlags(), flagsOf(after.at(i)));
}

void tst_TCF_Global_Form7::setFlagFieldSetsExactFlagsAndClearsRequired()
{
    DataSetFixture data(u"select 1 as ID, 'a' as CODE, 'x' as NAME"_s);
    for (Field *f : data.dataSet.fields()) {
        f->setRequired(true);
        f->setProviderFlags(flagsOf(u"UWKH"_s));
    }
    // "code" still matches CODE here, so this lookup ignores case. The listed fields get exactly
    // the given flags (none) and lose required, while ID is left untouched.
    m_form->SetFlagField(&data.dataSet, {u"code"_s, u"NAME"_s}, {});
    QCOMPARE(data.dataSet.field(0)->providerFlags(), flagsOf(u"UWKH"_s));
    QVERIFY(data.dataSet.field(0)->required());
    for (int i : {1, 2}) {
        QCOMPARE(data.dataSet.field(i)->providerFlags(), ProviderFlags());
        QVERIFY(!data.dataSet.field(i)->required());
    }
    // Flags are replaced, not merged: ID goes from UWKH to exactly WK.
    m_form->SetFlagField(&data.dataSet, {u"ID"_s}, flagsOf(u"WK"_s));
    QCOMPARE(data.dataSet.field(0)->providerFlags(), flagsOf(u"WK"_s));
}

void tst_TCF_Global_Form7::setFlagFieldUnknownNameStopsThere()
{
    DataSetFixture data(u"select 1 as ID, 'a' as CODE, 'x' as NAME"_s);
    for (Field *f : data.dataSet.fields())
        f->setRequired(true);
    try {
        // Fields are handled in list order, so ID is changed before MISSING raises the error.
        m_form->SetFlagField(&data.dataSet, {u"ID"_s, u"MISSING"_s, u"NAME"_s}, pfHidden);
        QFAIL("no error for an unknown field");
    } catch (const ModuleError &error) {
        QCOMPARE(error.message(), u"Campo 'MISSING' não encontrado"_s);
    }
    // ID already took pfHidden and lost required before the throw.
    QCOMPARE(data.dataSet.field(0)->providerFlags(), ProviderFlags(pfHidden));
    QVERIFY(!data.dataSet.field(0)->required());
    // NAME comes after the missing name, so it keeps its flags and its required mark.
    QCOMPARE(data.dataSet.field(2)->providerFlags(), flagsOf(u"UW"_s));
    QVERIFY(data.dataSet.field(2)->required());
}

QTEST_MAIN(tst_TCF_Global_Form7)
#include "tst_tcf_global_form7.moc"
