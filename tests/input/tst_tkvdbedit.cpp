// Document-number edit: CPF/CNPJ checks, focus-out message and refocus, number-only
// typing, options assignment and the data binding.
#include "framework/datasetfixture.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/datasource.h"
#include "framework/messagedialog.h"
#include "framework/systembeep.h"
#include "input/tkvdbedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Each test function gets a fresh window holding the edit, bound to field DOC of a two-row data
// set, plus a plain line edit that takes focus away from it.
class tst_TkvDBEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void validaCPF_data();
    void validaCPF();
    void validaCNPJ_data();
    void validaCNPJ();
    void focusOutCheck_data();
    void focusOutCheck();
    void numberTyping_data();
    void numberTyping();
    void assignCopiesTypesAndNumberOnly();
    void assignFromOtherClassFails();
    void showsAndWritesTheField();
    void escapeRestoresFieldText();

private:
    // Owns m_edit and m_other, so deleting it in cleanup deletes both.
    QWidget *m_window = nullptr;
    TkvDBEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
    // Two rows: DOC 'abc' with VAL 1.5, then DOC 'def' with VAL 2.
    DataSetFixture *m_data = nullptr;
    DataSource *m_source = nullptr;
    // Holds every message box text the edit asks for, prefixed with "warning: " or "other: "
    // according to its icon, so rows can check the kind of box as well as the words.
    QStringList m_messages;
    // Counts the beeps the edit made; init resets it.
    int m_beeps = 0;
};

void tst_TkvDBEdit::initTestCase()
{
    // Brazilian settings make the comma the decimal separator, which numberTyping relies on when a
    // typed dot becomes a comma.
    FormatSettings::current() = FormatSettings::brazilian();
    // Message boxes and beeps are caught by handlers instead of being shown, so no test waits on a
    // person.
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon icon, const QString &text) {
        m_messages << (icon == QMessageBox::Warning ? u"warning: "_s : u"other: "_s) + text;
    });
    SystemBeep::setHandler([this] { ++m_beeps; });
}

void tst_TkvDBEdit::init()
{
    m_data = new DataSetFixture(u"select 'abc' as DOC, 1.5 as VAL union all select 'def', 2"_s);
    m_source = new DataSource;
    m_source->setDataSet(&m_data->dataSet);
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_edit = new TkvDBEdit(m_window);
    m_edit->setDataSource(m_source);
    m_edit->setDataField(u"DOC"_s);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_edit);
    layout->addWidget(m_other);
    m_window->show();
    // The window is made active and waited for so that moving focus to m_other takes focus from
    // the edit, which is what runs its checks.
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Cleared after the window is shown, so each test sees only its own messages and beeps.
    m_messages.clear();
    m_beeps = 0;
}

void tst_TkvDBEdit::cleanup()
{
    // Widgets go first, then the source they are bound to, then the data set the source reads.
    delete m_window;
    delete m_source;
    delete m_data;
}

void tst_TkvDBEdit::validaCPF_data()
{
    // Rows follow the mod-11 check-digit rule. For 529982247, weights 10 down to 2 give 295; 295
    // mod 11 is 9, and 11-9 gives 2. With that digit added, weights 11 down to 2 give 347,
    // remainder 6, so 5. Hence the ending -25.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addRow("zeros") << u"000.000.000-00"_s << true;
    // Equal digits are not refused by themselves: 111111111 sums to 54, remainder 10, giving 1,
    // and the second digit also comes out as 1.
    QTest::addRow("repeated ones") << u"111.111.111-11"_s << true;
    QTest::addRow("valid with mask") << u"529.982.247-25"_s << true;
    QTest::addRow("valid plain digits") << u"52998224725"_s << true;
    // Dots, dashes and spaces are skipped, but a slash is not, so the same digits fail with "/"
    // and pass with "-".
    QTest::addRow("valid with spaces") << u" 529 982 247 25 "_s << true;
    QTest::addRow("last digit changed") << u"529.982.247-24"_s << false;
    QTest::addRow("first check digit changed") << u"529.982.247-35"_s << false;
    QTest::addRow("repeated ones last changed") << u"111.111.111-12"_s << false;
    QTest::addRow("slash") << u"123.456.789/09"_s << false;
    QTest::addRow("same digits without slash") << u"123.456.789-09"_s << true;
    QTest::addRow("letter") << u"529.982.247-2a"_s << false;
    QTest::addRow("ten digits") << u"5299822472"_s << false;
    QTest::addRow("twelve digits") << u"529982247250"_s << false;
    // Empty text and text with separators only count as valid, so an unfilled field raises no
    // warning.
    QTest::addRow("empty") << QString() << true;
    QTest::addRow("separators only") << u" . . - "_s << true;
}

void tst_TkvDBEdit::validaCPF()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Tdorvelta::ValidaCPF(text), valid);
}

void tst_TkvDBEdit::validaCNPJ_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // For 112223330001, weights 5,4,3,2,9,8,7,6,5,4,3,2 give 102, remainder 3, so the first digit
    // is 8. With it added, weights 6 down to 2 and then 9 down to 2 give 120, remainder 10, so the
    // second digit is 1. Hence -81.
    QTest::addRow("zeros") << u"00.000.000/0000-00"_s << true;
    QTest::addRow("valid with mask") << u"11.222.333/0001-81"_s << true;
    QTest::addRow("valid plain digits") << u"11222333000181"_s << true;
    QTest::addRow("last digit changed") << u"11.222.333/0001-80"_s << false;
    QTest::addRow("first check digit changed") << u"11.222.333/0001-91"_s << false;
    // Fourteen ones fail because the first sum is 58, remainder 3, so the first check digit would
    // have to be 8.
    QTest::addRow("fourteen ones") << u"11111111111111"_s << false;
    QTest::addRow("thirteen digits") << u"1122233300018"_s << false;
    QTest::addRow("letter") << u"11.222.333/0001-8x"_s << false;
    QTest::addRow("empty") << QString() << true;
}

void tst_TkvDBEdit::validaCNPJ()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Tdorvelta::ValidaCNPJ(text), valid);
}

void tst_TkvDBEdit::focusOutCheck_data()
{
    QTest::addColumn<int>("types");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The handler prefixes a Warning icon with "warning: ", so these strings also check that the
    // box is a warning.
    const QString cpf = u"warning: O CPF Informado é Inválido !"_s;
    const QString cnpj = u"warning: O CNPJ Informado é Inválido !"_s;
    QTest::addRow("invalid CPF") << int(Tdorvelta::Cpf) << true << u"529.982.247-24"_s << cpf;
    QTest::addRow("valid CPF") << int(Tdorvelta::Cpf) << true << u"529.982.247-25"_s << QString();
    QTest::addRow("empty CPF") << int(Tdorvelta::Cpf) << true << QString() << QString();
    QTest::addRow("invalid CNPJ") << int(Tdorvelta::Cnpj) << true << u"11.222.333/0001-80"_s << cnpj;
    // A valid CPF still fails when the edit expects a CNPJ.
    QTest::addRow("CPF as CNPJ") << int(Tdorvelta::Cnpj) << true << u"529.982.247-25"_s << cnpj;
    // With validate off, nothing is checked even for an impossible CPF. The Normal type skips the
    // check even with validate on.
    QTest::addRow("CPF without validate") << int(Tdorvelta::Cpf) << false << u"123"_s << QString();
    QTest::addRow("normal with validate") << int(Tdorvelta::Normal) << true << u"123"_s << QString();
}

void tst_TkvDBEdit::focusOutCheck()
{
    QFETCH(int, types);
    QFETCH(bool, validate);
    QFETCH(QString, text);
    QFETCH(QString, message);

    m_edit->DorveltaOptions()->setTypes(Tdorvelta::TTipo(types));
    m_edit->DorveltaOptions()->setValidate(validate);
    int exited = 0;
    connect(m_edit, &TkvDBEdit::exited, this, [&] { ++exited; });
    // Clearing with select-all and Delete and then typing key by key goes through the same key
    // handling a user's typing would.
    m_edit->setFocus();
    m_edit->selectAll();
    QTest::keyClick(m_edit, Qt::Key_Delete);
    QTest::keyClicks(m_edit, text);
    QCOMPARE(m_edit->text(), text);

    // Moving focus away is what runs the check.
    m_other->setFocus();
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    // On a rejected number, focus returns to the edit with all its text selected, ready to be
    // typed over.
    QCOMPARE(m_edit->hasFocus(), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(m_edit->selectedText(), text);
    // Rejected or not, the text reaches the field and the exit runs; nothing is corrected.
    QCOMPARE(m_data->dataSet.fieldByName(u"DOC"_s)->asString(), text);
    QCOMPARE(m_edit->text(), text);
    QCOMPARE(exited, 1);
}

void tst_TkvDBEdit::numberTyping_data()
{
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addRow("letters and minus dropped") << true << QString() << u"1a-2"_s << u"12"_s;
    QTest::addRow("dot becomes comma") << true << QString() << u"12.5"_s << u"12,5"_s;
    // Only one decimal separator is kept. After "1,2", the typed "." and "," are dropped while the
    // digits still go in.
    QTest::addRow("second separator dropped") << true << QString() << u"1,2.3,4"_s << u"1,234"_s;
    // A dot is refused when the text already has a comma.
    QTest::addRow("separator already in text") << true << u"7,5"_s << u"."_s << u"7,5"_s;
    QTest::addRow("filter off") << false << QString() << u"1a-2."_s << u"1a-2."_s;
}

void tst_TkvDBEdit::numberTyping()
{
    QFETCH(bool, number);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    m_edit->DorveltaOptions()->setNumber(number);
    m_edit->DorveltaOptions()->setTypes(Tdorvelta::Cnpj); // Number works whatever Types is
    m_edit->setFocus();
    m_edit->setText(start);
    QTest::keyClicks(m_edit, typed);
    QCOMPARE(m_edit->text(), expected);
    // Filtered keys are dropped silently, unlike the numeric-field filter in
    // showsAndWritesTheField, which beeps.
    QCOMPARE(m_beeps, 0);

    if (number) {
        // Clipboard keys are cancelled too.
        QGuiApplication::clipboard()->setText(u"99"_s);
        // With everything selected, a working Ctrl+X would empty the edit and Ctrl+V would replace
        // the text with "99". The text staying as it was shows both are cancelled.
        m_edit->selectAll();
        QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(m_edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_edit->text(), expected);
    }
}

void tst_TkvDBEdit::assignCopiesTypesAndNumberOnly()
{
    // All three options are set on the source, so the copy shows which of them travel.
    TkvDBEdit other;
    other.DorveltaOptions()->setTypes(Tdorvelta::Cnpj);
    other.DorveltaOptions()->setNumber(true);
    other.DorveltaOptions()->setValidate(true);

    m_edit->setDorveltaOptions(other.DorveltaOptions());
    QCOMPARE(m_edit->DorveltaOptions()->Types(), Tdorvelta::Cnpj);
    QVERIFY(m_edit->DorveltaOptions()->Number());
    // Validate is not copied: it was false before and is still false after. The second assign
    // below shows the same in the other direction.
    QVERIFY(!m_edit->DorveltaOptions()->Validate());

    other.DorveltaOptions()->setTypes(Tdorvelta::Normal);
    other.DorveltaOptions()->setValidate(false);
    m_edit->DorveltaOptions()->setValidate(true);
    m_edit->setDorveltaOptions(other.DorveltaOptions());
    QCOMPARE(m_edit->DorveltaOptions()->Types(), Tdorvelta::Normal);
    QVERIFY(m_edit->DorveltaOptions()->Validate());
    // The edit keeps its own options object.
    QCOMPARE(m_edit->DorveltaOptions()->GetOwner(), m_edit);
}

void tst_TkvDBEdit::assignFromOtherClassFails()
{
    Tdorvelta options;
    options.setTypes(Tdorvelta::Cpf);
    options.setNumber(true);
    QObject stranger;
    // Both an object of another class and a null source must throw, each with its own message.
    for (const QObject *source : {static_cast<const QObject *>(&stranger),
                                  static_cast<const QObject *>(nullptr)}) {
        try {
            options.Assign(source);
            QFAIL("no error");
        } catch (const ModuleError &error) {
            QCOMPARE(error.message(), source ? u"Não é possível atribuir QObject a um Tdorvelta"_s
                                             : u"Não é possível atribuir nil a um Tdorvelta"_s);
        }
        // A failed Assign leaves the options as they were.
        QCOMPARE(options.Types(), Tdorvelta::Cpf);
        QVERIFY(options.Number());
    }
}

void tst_TkvDBEdit::showsAndWritesTheField()
{
    ClientDataSet &ds = m_data->dataSet;
    // The edit shows the current record's DOC and follows the data set when it moves.
    QCOMPARE(m_edit->text(), u"abc"_s);
    ds.next();
    QCOMPARE(m_edit->text(), u"def"_s);

    m_edit->setFocus();
    m_edit->setCursorPosition(1);
    // Typing puts the data set in Edit, but the field keeps its old value until focus leaves the
    // edit.
    QTest::keyClick(m_edit, Qt::Key_X);
    QCOMPARE(ds.state(), DataSetState::Edit);
    QCOMPARE(m_edit->text(), u"dxef"_s); // the caret stayed where the user typed
    QCOMPARE(ds.fieldByName(u"DOC"_s)->asString(), u"def"_s);

    m_other->setFocus();
    QCOMPARE(ds.fieldByName(u"DOC"_s)->asString(), u"dxef"_s);
    // Posting keeps the change on the second row only, as the move to the first row and back
    // shows.
    ds.post();
    ds.first();
    QCOMPARE(m_edit->text(), u"abc"_s);
    ds.next();
    QCOMPARE(m_edit->text(), u"dxef"_s);

    // A numeric field takes only number characters.
    m_edit->setDataField(u"VAL"_s);
    m_edit->setFocus();
    m_edit->setCursorPosition(m_edit->text().size());
    // The current row's VAL is 2, so the edit shows "2". The "x" is refused with one beep and the
    // "5" is appended, giving "25".
    QTest::keyClicks(m_edit, u"x5"_s);
    QCOMPARE(m_edit->text(), u"25"_s);
    QCOMPARE(m_beeps, 1);
}

void tst_TkvDBEdit::escapeRestoresFieldText()
{
    m_edit->setFocus();
    // The caret sits after "abc", so the typed text goes at the end.
    m_edit->setCursorPosition(3);
    QTest::keyClicks(m_edit, u"zz"_s);
    QCOMPARE(m_edit->text(), u"abczz"_s);
    // Escape puts back the field's value and selects all of it. Leaving focus afterwards writes
    // nothing new to the field.
    QTest::keyClick(m_edit, Qt::Key_Escape);
    QCOMPARE(m_edit->text(), u"abc"_s);
    QCOMPARE(m_edit->selectedText(), u"abc"_s);
    m_other->setFocus();
    QCOMPARE(m_data->dataSet.fieldByName(u"DOC"_s)->asString(), u"abc"_s);
}

QTEST_MAIN(tst_TkvDBEdit)
#include "tst_tkvdbedit.moc"
