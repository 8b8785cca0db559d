// The report form's show routine: the strict clock check, modal and non-modal shows,
// and the form's release on every modal path.
#include "module/exibir.h"

#include "common/moduleerror.h"
#include "framework/messagedialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Fixed server time; every row places the local clock at an offset from it.
const QDateTime Server(QDate(2024, 3, 5), QTime(10, 0));
// 0.125 day: 3 × 3600 × 1000 = 10,800,000 ms.
constexpr qint64 ThreeHoursMs = 3 * 3600 * 1000;

} // namespace

class TestExibir : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void clocksAgree_data();
    void clocksAgree();
    void modalShowsOrWarnsAndAlwaysFrees_data();
    void modalShowsOrWarnsAndAlwaysFrees();
    void nonModalNeverWarnsButReadsTheClock();
    void modalPlainWidgetReturnsWhenHidden();
    void clockFailureFreesFormAndPropagates();

private:
    QStringList m_messages;
    int m_clockReads = 0;
    QDateTime m_local;
};

void TestExibir::init()
{
    m_messages.clear();
    m_clockReads = 0;
    m_local = Server;
    ExibirHooks &hooks = ExibirHooks::current();
    // Server clock reads are counted, since each show must read the clock exactly once. The local
    // clock returns whatever m_local holds.
    hooks.serverClock = [this] { ++m_clockReads; return Server; };
    hooks.localClock = [this] { return m_local; };
    // Any message box must be a warning; its text is kept for the checks.
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon icon, const QString &text) {
        QCOMPARE(icon, QMessageBox::Warning);
        m_messages.append(text);
    });
}

void TestExibir::clocksAgree_data()
{
    QTest::addColumn<qint64>("localOffsetMs");
    QTest::addColumn<bool>("agree");
    QTest::addRow("same") << qint64(0) << true;
    // The limit is inclusive: exactly 0.125 day either way still agrees, while one millisecond
    // more does not.
    QTest::addRow("exactly 0.125 day ahead") << ThreeHoursMs << true;
    QTest::addRow("exactly 0.125 day behind") << -ThreeHoursMs << true;
    QTest::addRow("1 ms more ahead") << ThreeHoursMs + 1 << false;
    QTest::addRow("1 ms more behind") << -ThreeHoursMs - 1 << false;
    QTest::addRow("a day off") << qint64(86400000) << false;
}

void TestExibir::clocksAgree()
{
    QFETCH(qint64, localOffsetMs);
    QTEST(::clocksAgree(Server, Server.addMSecs(localOffsetMs)), "agree");
}

void TestExibir::modalShowsOrWarnsAndAlwaysFrees_data()
{
    QTest::addColumn<qint64>("localOffsetMs");
    QTest::addColumn<bool>("shown");
    QTest::addRow("in step") << qint64(0) << true;
    QTest::addRow("0.125 day apart opens") << -ThreeHoursMs << true;
    QTest::addRow("slightly more warns") << ThreeHoursMs + 1000 << false;
}

void TestExibir::modalShowsOrWarnsAndAlwaysFrees()
{
    QFETCH(qint64, localOffsetMs);
    QFETCH(bool, shown);
    m_local = Server.addMSecs(localOffsetMs);
    // A timer bound to the form rejects it once shown. When the clocks disagree, the form is freed
    // without being shown, the timer is cancelled with it, and wasVisible stays false.
    QPointer<QDialog> form = new QDialog;
    bool wasVisible = false;
    QTimer::singleShot(50, form, [&] {
        wasVisible = form->isVisible() && form->isModal();
        form->reject();
    });
    Exibir(form, true);
    // The form is freed on both paths: shown and closed, or refused with the warning.
    QVERIFY(form.isNull());
    QCOMPARE(wasVisible, shown);
    QCOMPARE(m_messages, shown ? QStringList() : QStringList{ClockMismatchWarning});
    QCOMPARE(m_clockReads, 1);
}

void TestExibir::nonModalNeverWarnsButReadsTheClock()
{
    // Two days off would make a modal show warn. A non-modal show opens anyway, yet still reads
    // the server clock once.
    m_local = Server.addDays(2);
    auto *form = new QDialog;
    Exibir(form, false);
    QVERIFY(form->isVisible());
    QVERIFY(!form->isModal());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_clockReads, 1);
    // Exibir leaves a non-modal form alive, so the test deletes it.
    delete form;
}

void TestExibir::modalPlainWidgetReturnsWhenHidden()
{
    // A plain widget, not a dialog: Exibir still shows it modal, returns once closing hides it,
    // and then frees it.
    QPointer<QWidget> form = new QWidget;
    bool wasModal = false;
    QTimer::singleShot(50, form, [&] {
        wasModal = form->isVisible() && QApplication::activeModalWidget() == form;
        form->close();
    });
    Exibir(form, true);
    QVERIFY(wasModal);
    QVERIFY(form.isNull());
}

void TestExibir::clockFailureFreesFormAndPropagates()
{
    // The server clock read throws. For modal and non-modal shows alike, the form is freed and the
    // ModuleError reaches the caller.
    ExibirHooks::current().serverClock = []() -> QDateTime { throw ModuleError(u"ORA-03113: end-of-file"_s); };
    for (const bool modal : {true, false}) {
        QPointer<QDialog> form = new QDialog;
        QVERIFY_THROWS_EXCEPTION(ModuleError, Exibir(form, modal));
        QVERIFY(form.isNull());
    }
}

QTEST_MAIN(TestExibir)
#include "tst_exibir.moc"
