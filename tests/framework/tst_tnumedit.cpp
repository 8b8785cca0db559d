// Numeric edit box: text/value rules, keystroke filter, focus and range rules, drawing text.
#include "framework/numbertext.h"
#include "framework/systembeep.h"
#include "framework/tnumedit.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

class tst_TNumEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void textToValue_data();
    void textToValue();
    void formats_data();
    void formats();
    void keystrokes_data();
    void keystrokes();
    void keyPressHandlerRunsBeforeFilter();
    void readOnlyOrFullBoxTakesNoTyping();
    void focusInMakesTextCanonicalAndSelectsAll();
    void unfocusedTextUsesSeparatorsAndFollowsSettings();
    void writersRewriteText();
    void alignmentAppliesWhileEditing();
    void rangeCheckOnFocusOut_data();
    void rangeCheckOnFocusOut();
    void clickIntoUnfocusedBoxSelectsAllSecondClickPlacesCaret();

private:
    // The window and its children are made in init and deleted in cleanup, so each test function
    // gets a fresh box.
    QWidget *m_window = nullptr;
    TNumEdit *m_box = nullptr;
    QLineEdit *m_other = nullptr;
    // Counts calls to the SystemBeep handler; tests set it to 0 before the step they check.
    int m_beeps = 0;
};

void tst_TNumEdit::initTestCase()
{
    // The data below rely on these settings: comma as decimal separator and dot for grouping, as
    // in 1.234,5.
    FormatSettings::current() = FormatSettings::brazilian();
    // The beep handler is set once for the whole run and captures this, so each beep only raises
    // the counter.
    SystemBeep::setHandler([this] { ++m_beeps; });
}

void tst_TNumEdit::init()
{
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_box = new TNumEdit(m_window);
    m_box->setObjectName(u"NumEdit1"_s);
    m_box->setFixedWidth(200);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_box);
    layout->addWidget(m_other);
    m_window->show();
    // The window is made active and the focus put on the other edit, so the box starts each test
    // unfocused. Focusing the box rewrites its text, as focusInMakesTextCanonicalAndSelectsAll
    // shows.
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_other->setFocus();
    m_beeps = 0;
}

void tst_TNumEdit::cleanup()
{
    // Deleting the window also deletes the box and the other edit it parents.
    delete m_window;
    m_window = nullptr;
}

void tst_TNumEdit::textToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // Digits are read in order and only the first comma counts as a decimal point; a minus counts
    // only at the start, and any other character is skipped. So 12-3 reads as 123, and 1,2,3 as
    // 1.23.
    QTest::addRow("grouped negative") << u"-1.234,5"_s << -1234.5;
    QTest::addRow("minus inside is skipped") << u"12-3"_s << 123.0;
    QTest::addRow("leading separator") << u",5"_s << 0.5;
    QTest::addRow("second separator skipped") << u"1,2,3"_s << 1.23;
    QTest::addRow("empty") << QString() << 0.0;
    QTest::addRow("minus only") << u"-"_s << 0.0;
    QTest::addRow("letters") << u"abc"_s << 0.0;
    QTest::addRow("letters around digits") << u"a1b2"_s << 12.0;
    QTest::addRow("trailing separator") << u"7,"_s << 7.0;
    // -0,00 reads as a negative zero, which QCOMPARE still finds equal to 0.0.
    QTest::addRow("minus zero") << u"-0,00"_s << 0.0;
    // The box's object name is NumEdit1, set in init, and that text reads as 0 even though it has
    // a digit. NumEdit12 reads as 12 from its digits.
    QTest::addRow("component name") << u"NumEdit1"_s << 0.0;
    QTest::addRow("name with digits") << u"NumEdit12"_s << 12.0;
}

void tst_TNumEdit::textToValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    m_box->setText(text);
    QCOMPARE(m_box->Value(), value);
}

void tst_TNumEdit::formats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("number");
    // fixed writes no grouping, while number puts a dot every three integer digits.
    QTest::addRow("plain") << 1234.5 << 2 << u"1234,50"_s << u"1.234,50"_s;
    QTest::addRow("millions rounded") << 1234567.891 << 2 << u"1234567,89"_s << u"1.234.567,89"_s;
    QTest::addRow("negative") << -1234567.0 << 0 << u"-1234567"_s << u"-1.234.567"_s;
    QTest::addRow("three digits") << 999.0 << 1 << u"999,0"_s << u"999,0"_s;
    QTest::addRow("thousand") << 1000.0 << 0 << u"1000"_s << u"1.000"_s;
    QTest::addRow("rounds up") << 0.996 << 2 << u"1,00"_s << u"1,00"_s;
    // -0.001 rounds to zero at 2 decimals and is written with no minus sign.
    QTest::addRow("negative rounding to zero") << -0.001 << 2 << u"0,00"_s << u"0,00"_s;
    QTest::addRow("zero") << 0.0 << 2 << u"0,00"_s << u"0,00"_s;
}

void tst_TNumEdit::formats()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QFETCH(QString, number);
    QCOMPARE(NumberText::fixed(value, decimals), fixed);
    QCOMPARE(NumberText::number(value, decimals), number);
}

// Keys are written as the character typed, or <bs>, <enter>, <esc>, ^C, ^V, ^X, ^A.
static void typeKey(QWidget *w, const QString &key)
{
    if (key == u"<bs>")
        QTest::keyClick(w, Qt::Key_Backspace);
    else if (key == u"<enter>")
        QTest::keyClick(w, Qt::Key_Return);
    else if (key == u"<esc>")
        QTest::keyClick(w, Qt::Key_Escape);
    else if (key.startsWith(u'^'))
        QTest::keyClick(w, Qt::Key(Qt::Key_A + (key.at(1).unicode() - u'A')), Qt::ControlModifier);
    else
        QTest::keyClick(w, key.at(0).toLatin1());
}

void tst_TNumEdit::keystrokes_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // When selLength is 0, selStart is the caret position and nothing is selected.
    QTest::addColumn<int>("selStart"); // caret when selLength is 0
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("beeps");

    // Full decimal part.
    QTest::addRow("digit before end replaces last decimal") << 2 << u"12,50"_s << 4 << 0 << u"7"_s << u"12,57"_s << 5 << 0;
    // A digit right after the comma is inserted and pushes out the last decimal: 12,950 is cut to
    // 12,95.
    QTest::addRow("digit right after separator") << 2 << u"12,50"_s << 3 << 0 << u"9"_s << u"12,95"_s << 4 << 0;
    QTest::addRow("digit at end beeps") << 2 << u"12,50"_s << 5 << 0 << u"7"_s << u"12,50"_s << 5 << 1;
    QTest::addRow("backspace at end") << 2 << u"12,50"_s << 5 << 0 << u"<bs>"_s << u"12,5"_s << 4 << 0;
    QTest::addRow("backspace inside decimals") << 2 << u"12,50"_s << 4 << 0 << u"<bs>"_s << u"12,0"_s << 3 << 0;
    QTest::addRow("digit in integer part") << 2 << u"12,50"_s << 1 << 0 << u"3"_s << u"132,50"_s << 2 << 0;
    // The selection covers "2,", so the comma is lost and 7 takes its place: 1750.
    QTest::addRow("partial selection replaced") << 2 << u"12,50"_s << 1 << 2 << u"7"_s << u"1750"_s << 2 << 0;
    QTest::addRow("decimals not full") << 2 << u"12,5"_s << 4 << 0 << u"7"_s << u"12,57"_s << 5 << 0;
    // Decimal separator.
    QTest::addRow("separator cuts excess digits") << 2 << u"1234"_s << 1 << 0 << u","_s << u"1,23"_s << 2 << 0;
    QTest::addRow("dot becomes decimal separator") << 2 << u"12"_s << 2 << 0 << u"."_s << u"12,"_s << 3 << 0;
    // When a comma already exists, typing another only moves the caret behind it, to position 3.
    QTest::addRow("separator jumps behind existing one") << 2 << u"12,50"_s << 0 << 0 << u","_s << u"12,50"_s << 3 << 0;
    QTest::addRow("separator over whole selection") << 2 << u"12,50"_s << 0 << 5 << u","_s << u","_s << 1 << 0;
    QTest::addRow("no separator without decimals") << 0 << u"12"_s << 2 << 0 << u","_s << u"12"_s << 2 << 1;
    QTest::addRow("no dot without decimals") << 0 << u"12"_s << 2 << 0 << u"."_s << u"12"_s << 2 << 1;
    // Sign.
    QTest::addRow("minus prefixes keeping caret by digit") << 2 << u"12,50"_s << 2 << 0 << u"-"_s << u"-12,50"_s << 3 << 0;
    QTest::addRow("minus again removes sign") << 2 << u"-12,50"_s << 3 << 0 << u"-"_s << u"12,50"_s << 2 << 0;
    QTest::addRow("minus on zero changes nothing") << 2 << u"0,00"_s << 1 << 0 << u"-"_s << u"0,00"_s << 1 << 0;
    QTest::addRow("minus replaces whole selection") << 2 << u"12,50"_s << 0 << 5 << u"-"_s << u"-"_s << 1 << 0;
    QTest::addRow("minus into empty box") << 2 << QString() << 0 << 0 << u"-"_s << u"-"_s << 1 << 0;
    // A partial selection is kept as text: the minus still just prefixes the number.
    QTest::addRow("minus with partial selection") << 2 << u"12,50"_s << 0 << 2 << u"-"_s << u"-12,50"_s << 1 << 0;
    // At caret 0, in front of the minus, digits and backspace are refused with a beep, but a minus
    // still removes the sign.
    QTest::addRow("nothing in front of minus") << 2 << u"-5,00"_s << 0 << 0 << u"3"_s << u"-5,00"_s << 0 << 1;
    QTest::addRow("backspace in front of minus") << 2 << u"-5,00"_s << 0 << 0 << u"<bs>"_s << u"-5,00"_s << 0 << 1;
    QTest::addRow("minus in front of minus") << 2 << u"-5,00"_s << 0 << 0 << u"-"_s << u"5,00"_s << 0 << 0;
    QTest::addRow("digit after lone minus") << 2 << u"-"_s << 1 << 0 << u"5"_s << u"-5"_s << 2 << 0;
    // Refused characters.
    QTest::addRow("letter") << 2 << u"12"_s << 2 << 0 << u"a"_s << u"12"_s << 2 << 1;
    QTest::addRow("space") << 2 << u"12"_s << 2 << 0 << u" "_s << u"12"_s << 2 << 1;
    QTest::addRow("enter") << 2 << u"12"_s << 2 << 0 << u"<enter>"_s << u"12"_s << 2 << 1;
    QTest::addRow("escape") << 2 << u"12"_s << 2 << 0 << u"<esc>"_s << u"12"_s << 2 << 1;
    QTest::addRow("ctrl+a") << 2 << u"12"_s << 2 << 0 << u"^A"_s << u"12"_s << 2 << 1;
    // Ctrl+X cuts the selected 12 with no beep. Ctrl+C at the end of full decimals beeps like a
    // refused digit.
    QTest::addRow("ctrl+x cuts") << 2 << u"12,50"_s << 0 << 2 << u"^X"_s << u",50"_s << 0 << 0;
    QTest::addRow("ctrl+c at end of full decimals beeps") << 2 << u"12,50"_s << 5 << 0 << u"^C"_s << u"12,50"_s << 5 << 1;
}

void tst_TNumEdit::keystrokes()
{
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    QFETCH(int, beeps);

    // Decimals are set first and the box is focused before setText, because focusing rewrites the
    // text; the beep count is then zeroed so only the key under test counts.
    m_box->setDecimals(decimals);
    m_box->setFocus();
    QVERIFY(m_box->hasFocus());
    m_box->setText(text);
    if (selLength > 0)
        m_box->setSelection(selStart, selLength);
    else
        m_box->setCursorPosition(selStart);
    m_beeps = 0;

    typeKey(m_box, key);
    QCOMPARE(m_box->text(), expected);
    QCOMPARE(m_box->cursorPosition(), caret);
    QCOMPARE(m_beeps, beeps);
}

void tst_TNumEdit::keyPressHandlerRunsBeforeFilter()
{
    m_box->setDecimals(0);
    // The handler gets the key by reference before filtering: x becomes 9, and 5 becomes QChar(0),
    // which is dropped with no beep. So x5x types 99 and no beep.
    m_box->setOnKeyPress([](TNumEdit *, QChar &key) {
        if (key == u'x')
            key = u'9';
        else if (key == u'5')
            key = QChar(0);
    });
    m_box->setFocus();
    m_box->setText(QString());
    QTest::keyClicks(m_box, u"x5x"_s);
    QCOMPARE(m_box->text(), u"99"_s);
    QCOMPARE(m_beeps, 0);
}

void tst_TNumEdit::readOnlyOrFullBoxTakesNoTyping()
{
    m_box->setDecimals(0);
    m_box->setValue(12);
    m_box->setReadOnly(true);
    m_box->setFocus();
    m_box->setCursorPosition(0);
    // A read-only box keeps 12; neither the minus nor the digit changes it.
    QTest::keyClicks(m_box, u"-5"_s);
    QCOMPARE(m_box->text(), u"12"_s);

    // The box does not scroll: typing stops once the text fills its width.
    m_box->setReadOnly(false);
    m_box->setFixedWidth(60);
    m_box->setText(QString());
    const QString typed(40, u'9');
    // Forty nines cannot fit in 60 pixels: typing stops while the text is still narrower than the
    // box, and this overflow raises no beep.
    QTest::keyClicks(m_box, typed);
    QVERIFY(!m_box->text().isEmpty());
    QVERIFY(m_box->text().size() < typed.size());
    QVERIFY(m_box->fontMetrics().horizontalAdvance(m_box->text()) < m_box->width());
    QCOMPARE(m_beeps, 0);
}

void tst_TNumEdit::focusInMakesTextCanonicalAndSelectsAll()
{
    m_box->setText(u"12,5"_s);
    m_box->setFocus();
    // Focus pads 12,5 to the default two decimals and selects the whole text.
    QCOMPARE(m_box->text(), u"12,50"_s);
    QCOMPARE(m_box->selectedText(), u"12,50"_s);
}

void tst_TNumEdit::unfocusedTextUsesSeparatorsAndFollowsSettings()
{
    m_box->setValue(1234567.891);
    // While unfocused, the text shown has grouping dots; setShowSeparator(false) removes them from
    // shownText.
    QCOMPARE(m_box->shownText(), u"1.234.567,89"_s);
    m_box->setShowSeparator(false);
    QCOMPARE(m_box->shownText(), u"1234567,89"_s);
    m_box->setShowSeparator(true);

    m_box->setFocus();
    // The focused text never has grouping, even with the separator setting on.
    QCOMPARE(m_box->text(), u"1234567,89"_s);
    QCOMPARE(m_box->selectedText(), m_box->text());
}

void tst_TNumEdit::writersRewriteText()
{
    m_box->setText(u"12,345"_s);
    m_box->setDecimals(1);
    // setDecimals rewrites the existing text to one decimal.
    QCOMPARE(m_box->text(), u"12,3"_s);
    m_box->setValue(-7);
    QCOMPARE(m_box->text(), u"-7,0"_s);
    QCOMPARE(m_box->Value(), -7.0);

    m_box->setFocus();
    m_box->setValue(3);
    // setValue on a focused box keeps the whole new text selected.
    QCOMPARE(m_box->selectedText(), u"3,0"_s);
}

void tst_TNumEdit::alignmentAppliesWhileEditing()
{
    // The box starts right-aligned; taCenter maps to Qt::AlignHCenter.
    QVERIFY(m_box->alignment() & Qt::AlignRight);
    m_box->setDecimals(0);
    m_box->setValue(7);
    m_box->setAlignment(TNumEdit::taCenter);
    QVERIFY(m_box->alignment() & Qt::AlignHCenter);
    m_box->setFocus();
    QCOMPARE(m_box->selectedText(), u"7"_s);
}

void tst_TNumEdit::rangeCheckOnFocusOut_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("passes");

    // The check is off only when both bounds are 0. With only the minimum set, the maximum of 0
    // still applies, so 5 fails.
    QTest::addRow("above range, handler") << 1.0 << 10.0 << 11.0 << true << false;
    QTest::addRow("above range, beep") << 1.0 << 10.0 << 11.0 << false << false;
    QTest::addRow("below range") << 1.0 << 10.0 << 0.5 << false << false;
    QTest::addRow("on the bounds") << 1.0 << 10.0 << 10.0 << true << true;
    QTest::addRow("check off") << 0.0 << 0.0 << -99.0 << true << true;
    QTest::addRow("only minimum set") << 1.0 << 0.0 << 5.0 << true << false;
}

void tst_TNumEdit::rangeCheckOnFocusOut()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, value);
    QFETCH(bool, handler);
    QFETCH(bool, passes);

    int outOfRange = 0;
    int exited = 0;
    // The outOfRange slot is connected only in some rows; the data expect a beep instead of the
    // signal when nothing is connected.
    if (handler)
        connect(m_box, &TNumEdit::outOfRange, this, [&] { ++outOfRange; });
    connect(m_box, &TNumEdit::exited, this, [&] { ++exited; });
    m_box->setMinValue(minValue);
    m_box->setMaxValue(maxValue);
    m_box->setValue(value);
    m_box->setFocus();
    // The caret is placed at 0 so that a later full selection can only come from the failed range
    // check.
    m_box->setCursorPosition(0);

    QTest::keyClick(m_box, Qt::Key_Tab);
    // A value that fails the check keeps the focus in the box; a passing one lets Tab move it on
    // and emits exited once.
    QCOMPARE(m_box->hasFocus(), !passes);
    QCOMPARE(m_other->hasFocus(), passes);
    QCOMPARE(exited, passes ? 1 : 0);
    QCOMPARE(outOfRange, !passes && handler ? 1 : 0);
    QCOMPARE(m_beeps, !passes && !handler ? 1 : 0);
    if (!passes)
        QCOMPARE(m_box->selectedText(), m_box->text());
}

void tst_TNumEdit::clickIntoUnfocusedBoxSelectsAllSecondClickPlacesCaret()
{
    m_box->setValue(12.5);
    // The first click on an unfocused box focuses it and selects everything, wherever the click
    // lands.
    QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 8, m_box->height() / 2));
    QVERIFY(m_box->hasFocus());
    QCOMPARE(m_box->selectedText(), u"12,50"_s);
    QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 8, m_box->height() / 2));
    // A second click on the focused box places the caret and clears the selection.
    QVERIFY(!m_box->hasSelectedText());
}

QTEST_MAIN(tst_TNumEdit)
#include "tst_tnumedit.moc"
