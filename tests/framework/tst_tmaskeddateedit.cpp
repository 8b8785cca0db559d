// The masked date edit: digits typed after a click or a tab overwrite section by section.
#include "framework/tmaskeddateedit.h"

#include <QLineEdit>
#include <QTest>

class TestMaskedDateEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitsOverwriteFromTheClickedSection_data();
    void digitsOverwriteFromTheClickedSection();
    void digitsOverwriteAfterKeys_data();
    void digitsOverwriteAfterKeys();
    void tabLeavesTheBoxAtOnce();
};

void TestMaskedDateEdit::digitsOverwriteFromTheClickedSection_data()
{
    QTest::addColumn<int>("clickAtCharacter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::addRow("day from its start") << 0 << QStringLiteral("05032024") << QDate(2024, 3, 5);
    QTest::addRow("day from its end") << 2 << QStringLiteral("05032024") << QDate(2024, 3, 5);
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
    other.setFocus();

    // Click inside the text at the given character, as a user does.
    QLineEdit *text = edit.findChild<QLineEdit *>();
    QVERIFY(text);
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
    QTest::addRow("Home") << QKeySequence(Qt::Key_Home) << QStringLiteral("12032024") << QDate(2024, 3, 12);
    QTest::addRow("Ctrl+A") << QKeySequence(Qt::CTRL | Qt::Key_A) << QStringLiteral("12032024") << QDate(2024, 3, 12);
    QTest::addRow("End") << QKeySequence(Qt::Key_End) << QStringLiteral("2023") << QDate(2023, 12, 15);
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
    QTest::keyClick(&edit, Qt::Key_Tab);
    QTRY_VERIFY(after.hasFocus());
}

QTEST_MAIN(TestMaskedDateEdit)
#include "tst_tmaskeddateedit.moc"
