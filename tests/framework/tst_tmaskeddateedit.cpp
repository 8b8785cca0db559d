// The masked date edit: digits typed after a click or a tab overwrite section by section;
// a day its month does not have is refused with the box's message, never changed.
#include "framework/messagedialog.h"
#include "framework/tmaskeddateedit.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMaskedDateEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitsOverwriteFromTheClickedSection_data();
    void digitsOverwriteFromTheClickedSection();
    void digitsOverwriteAfterKeys_data();
    void digitsOverwriteAfterKeys();
    void tabLeavesTheBoxAtOnce();
    void typedDateIsTakenAsTyped_data();
    void typedDateIsTakenAsTyped();
};

namespace {

// A window with a line edit, the date box on 15/12/2026 and another line edit after it;
// Tab from the first enters the box.
struct DateWindow
{
    // The window is declared first, so it outlives its children. The three widgets are created in
    // tab order, so Tab from before lands in the box and Tab from the box lands in after.
    QWidget window;
    QLineEdit before{&window};
    TMaskedDateEdit edit{&window};
    QLineEdit after{&window};
    // Holds the text of each message the box asks MessageDialog to show, so the tests read it
    // instead of seeing a dialog.
    QStringList messages;

    DateWindow()
    {
        edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit.setDate(QDate(2026, 12, 15));
        edit.setGeometry(0, 30, 140, 21);
        after.move(0, 60);
        // The handler captures this, so it must not outlive the window; the destructor clears it
        // with an empty handler.
        MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) { messages << text; });
    }
    ~DateWindow() { MessageDialog::setHandler({}); }
    // The date edit's inner QLineEdit holds the raw text as typed, which can differ from date()
    // while a date is refused.
    QString text() const { return edit.findChild<QLineEdit *>()->text(); }
    QString selected() const { return edit.findChild<QLineEdit *>()->selectedText(); }
};

} // namespace

void TestMaskedDateEdit::typedDateIsTakenAsTyped_data()
{
    // Typed after entering the box by Tab, then left by `leave` (Tab or Enter); a refused
    // date keeps the focus with its day selected, and `retyped` then fixes the day.
    QTest::addColumn<QString>("typed");
    // leave is stored as an int and turned back into a Qt::Key in the test.
    QTest::addColumn<int>("leave");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("retyped");
    QTest::addColumn<QDate>("expected");
    const QString none;
    // The message quotes the refused date exactly as typed, in the box's dd/MM/yyyy format.
    QTest::addRow("31 February") << u"31022024"_s << int(Qt::Key_Tab) << u"A data 31/02/2024 não existe."_s
                                 << u"29"_s << QDate(2024, 2, 29);
    QTest::addRow("31 February with separators")
        << u"31/02/2024"_s << int(Qt::Key_Tab) << u"A data 31/02/2024 não existe."_s << u"28"_s << QDate(2024, 2, 28);
    QTest::addRow("30 February, Enter") << u"30022024"_s << int(Qt::Key_Return) << u"A data 30/02/2024 não existe."_s
                                        << u"01"_s << QDate(2024, 2, 1);
    QTest::addRow("29 February of a common year")
        << u"29022023"_s << int(Qt::Key_Tab) << u"A data 29/02/2023 não existe."_s << u"28"_s << QDate(2023, 2, 28);
    QTest::addRow("31 April") << u"31042024"_s << int(Qt::Key_Tab) << u"A data 31/04/2024 não existe."_s << u"30"_s
                              << QDate(2024, 4, 30);
    // Only day and month are typed, so the year stays 2026 from the set date, and the message
    // shows 31/02/2026.
    QTest::addRow("year left as it was") << u"3102"_s << int(Qt::Key_Tab) << u"A data 31/02/2026 não existe."_s
                                         << u"28"_s << QDate(2026, 2, 28);
    // An empty message means the date is accepted, so no retyping is needed.
    QTest::addRow("29 February of a leap year") << u"29022024"_s << int(Qt::Key_Tab) << none << none
                                                << QDate(2024, 2, 29);
    QTest::addRow("one-digit sections with separators") << u"5/3/2024"_s << int(Qt::Key_Tab) << none << none
                                                        << QDate(2024, 3, 5);
    QTest::addRow("31 January with separators") << u"31/01/2024"_s << int(Qt::Key_Return) << none << none
                                                << QDate(2024, 1, 31);
}

void TestMaskedDateEdit::typedDateIsTakenAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, leave);
    QFETCH(QString, message);
    QFETCH(QString, retyped);
    QFETCH(QDate, expected);

    DateWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.before.setFocus();
    QTest::keyClick(&w.before, Qt::Key_Tab);
    QTRY_VERIFY(w.edit.hasFocus());
    QTest::keyClicks(&w.edit, typed);
    QTest::keyClick(&w.edit, Qt::Key(leave));
    // Accepted rows must raise no message and leave date() exactly as typed.
    if (message.isEmpty()) {
        QCOMPARE(w.messages, QStringList());
        QCOMPARE(w.edit.date(), expected);
        return;
    }
    QCOMPARE(w.messages, QStringList{message});
    // Refused: the box shows what was typed and waits for a new day; its date was never
    // turned into another day of that month.
    const QString shown = message.section(u' ', 2, 2);
    QVERIFY(w.edit.hasFocus());
    QCOMPARE(w.text(), shown);
    // The day, the first two characters such as 31, is selected so the next digits replace it.
    QCOMPARE(w.selected(), shown.left(2));
    // The date's month and year must differ from the refused one, e.g. 02/2024. This shows the box
    // did not quietly move to another day of that month, such as 29/02/2024.
    QVERIFY(w.edit.date().toString(u"MM/yyyy"_s) != shown.mid(3));
    QTest::keyClicks(&w.edit, retyped);
    // Tab after a valid day leaves the box and takes the corrected date.
    QTest::keyClick(&w.edit, Qt::Key_Tab);
    QCOMPARE(w.edit.date(), expected);
    // The corrected date raises no second message.
    QCOMPARE(w.messages.size(), 1);
}

void TestMaskedDateEdit::digitsOverwriteFromTheClickedSection_data()
{
    QTest::addColumn<int>("clickAtCharacter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    // With 15/12/2026 shown, characters 0 to 1 are the day, 3 to 4 the month and 6 to 9 the year.
    // Clicks at 0 and 2 both start in the day, so all eight digits fill the date from the day
    // onward.
    QTest::addRow("day from its start") << 0 << QStringLiteral("05032024") << QDate(2024, 3, 5);
    QTest::addRow("day from its end") << 2 << QStringLiteral("05032024") << QDate(2024, 3, 5);
    // A click at character 4 falls in the month, so 07 replaces only the month, giving 15/07/2026.
    QTest::addRow("month only") << 4 << QStringLiteral("07") << QDate(2026, 7, 15);
    QTest::addRow("year only") << 8 << QStringLiteral("2023") << QDate(2023, 12, 15);
}

void TestMaskedDateEdit::digitsOverwriteFromTheClickedSection()
{
    QFETCH(int, clickAtCharacter);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);

    QWidget window;
    QLineEdit other(&window);
    TMaskedDateEdit edit(&window);
    edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit.setDate(QDate(2026, 12, 15));
    edit.setGeometry(0, 30, 140, 21);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The focus starts in the other line edit, so the click enters the box from outside, as a
    // user's first click does.
    other.setFocus();

    // Click inside the text at the given character, as a user does.
    QLineEdit *text = edit.findChild<QLineEdit *>();
    QVERIFY(text);
    // The x position assumes each character is as wide as the digit 0; the 2 pixels move the click
    // just past the text's left edge, and it lands halfway down.
    const int charWidth = text->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QPoint at(text->contentsRect().left() + 2 + clickAtCharacter * charWidth,
                    text->height() / 2);
    QTest::mouseClick(text, Qt::LeftButton, {}, at);
    QTRY_VERIFY(edit.hasFocus());
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.date(), expected);
}

void TestMaskedDateEdit::digitsOverwriteAfterKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    // Home and Ctrl+A both start the typing at the day. End starts it at the year, so 2023
    // replaces only the year.
    QTest::addRow("Home") << QKeySequence(Qt::Key_Home) << QStringLiteral("12032024") << QDate(2024, 3, 12);
    QTest::addRow("Ctrl+A") << QKeySequence(Qt::CTRL | Qt::Key_A) << QStringLiteral("12032024") << QDate(2024, 3, 12);
    QTest::addRow("End") << QKeySequence(Qt::Key_End) << QStringLiteral("2023") << QDate(2023, 12, 15);
    // An empty sequence means no key after the Tab, so typing starts where Tab left the box.
    QTest::addRow("entered by Tab") << QKeySequence() << QStringLiteral("31012025") << QDate(2025, 1, 31);
}

void TestMaskedDateEdit::digitsOverwriteAfterKeys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);

    QWidget window;
    QLineEdit before(&window);
    TMaskedDateEdit edit(&window);
    edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit.setDate(QDate(2026, 12, 15));
    edit.setGeometry(0, 30, 140, 21);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    before.setFocus();
    QTest::keyClick(&before, Qt::Key_Tab);
    QTRY_VERIFY(edit.hasFocus());
    // QTest::keySequence is called only for a non-empty sequence.
    if (!keys.isEmpty())
        QTest::keySequence(&edit, keys);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.date(), expected);
}

void TestMaskedDateEdit::tabLeavesTheBoxAtOnce()
{
    QWidget window;
    TMaskedDateEdit edit(&window);
    QLineEdit after(&window);
    after.move(0, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    // A single Tab leaves the box, instead of moving from one date section to the next.
    QTest::keyClick(&edit, Qt::Key_Tab);
    QTRY_VERIFY(after.hasFocus());
}

QTEST_MAIN(TestMaskedDateEdit)
#include "tst_tmaskeddateedit.moc"
