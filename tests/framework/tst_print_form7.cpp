// Print form: buttons, menu and dialog, the click guard (re-entry, errors, focus, one
// handler for both buttons), closing and the preview operation.
#include "common/moduleerror.h"
#include "framework/messagedialog.h"
#include "framework/tcf_preview7.h"
#include "framework/tcf_print_form7.h"
#include "framework/tmaskeddateedit.h"
#include "framework/tnumedit.h"
#include "reportengine/report.h"
#include "reportengine/tppviewer.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// A report form in miniature: both buttons on one handler that tells them apart by Sender.
class OneHandlerForm : public TCF_Print_Form7
{
public:
    // Each Sender the shared handler received, in order. Tests compare it with the button objects
    // to see which entry reached the handler, and how many runs got past the guard.
    QList<QObject *> senders;
    // Optional hook that runs inside the handler after the sender is recorded. Tests use it to
    // throw, to spin a nested event loop or to log ordering. When empty, the handler only records.
    std::function<void(QObject *)> work;

    // Forwards the preview click into the print handler, so both buttons share one body and are
    // told apart only by Sender.
    void B_VisualizaClick(QObject *Sender) override { B_ImprimeClick(Sender); }
    void B_ImprimeClick(QObject *Sender) override
    {
        // Recorded before work runs, so a run that throws or re-enters still counts.
        senders << Sender;
        if (work)
            work(Sender);
    }
};
} // namespace

// Each test function gets a fresh OneHandlerForm from init, deleted in cleanup. Every message-box
// text goes to m_messages instead of a modal box.
class tst_PrintForm7 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsMenuAndDialogAreSetUp();
    void bothButtonsAreWrappedOnOneHandler();
    void menuEntriesPassTheButtonAsSender_data();
    void menuEntriesPassTheButtonAsSender();
    void reentrantClickIsRefusedSilently_data();
    void reentrantClickIsRefusedSilently();
    void handlerErrorIsShownOnceAndResetsTheGuard();
    void guardCommitsThePendingEditFirst();
    void guardStopsWhenAControlRefusesItsText();
    void baseHandlersDoNothing();
    void closeCommandsAndPrinterSetup();
    void previewShowsTheReportAndReleasesTheWindow();

private:
    // Key clicks and focus checks need an active window. A QVERIFY failure here leaves only this
    // helper, but QTest still records the failure.
    void show(TCF_Print_Form7 *form);

    OneHandlerForm *m_form = nullptr;
    // Filled by the MessageDialog handler and cleared in init, so counts such as size() == 1 refer
    // to the current test only.
    QStringList m_messages;
};

void tst_PrintForm7::initTestCase()
{
    // Installed once for the whole run. The captured this is the test object, which outlives every
    // test function.
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) {
        m_messages << text;
    });
}

void tst_PrintForm7::init()
{
    m_messages.clear();
    m_form = new OneHandlerForm;
    show(m_form);
}

void tst_PrintForm7::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

void tst_PrintForm7::show(TCF_Print_Form7 *form)
{
    form->show();
    // Activation is asked for explicitly, and the wait fails the test if the form never becomes
    // active.
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void tst_PrintForm7::buttonsMenuAndDialogAreSetUp()
{
    QCOMPARE(m_form->windowTitle(), u"Relatorio"_s);
    QCOMPARE(m_form->size(), QSize(481, 199));
    QVERIFY(!(m_form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    struct Expect { QWidget *w; int x; QString text; QString hint; };
    // Buttons are 65 wide and the separator is 8, so x runs 5, 5+65=70, 70+65=135, then 135+8=143
    // for B_Sair.
    const QList<Expect> expected = {
        {m_form->B_Visualiza(), 5, u"&Visualiza"_s, u"Exibir o relatório em vídeo"_s},
        {m_form->B_Imprime(), 70, u"&Imprime"_s, u"Imprimir o relatório"_s},
        {m_form->Template_Separator2(), 135, QString(), QString()},
        {m_form->B_Sair(), 143, u"&Sair"_s, u"Fechar a janela"_s},
    };
    for (const Expect &e : expected) {
        QCOMPARE(e.w->parentWidget(), m_form->ToolBar1());
        QCOMPARE(e.w->x(), e.x);
        QCOMPARE(e.w->toolTip(), e.hint);
        // The separator is not a QToolButton, so for it only the parent, x and the empty tooltip
        // are checked.
        if (auto *b = qobject_cast<QToolButton *>(e.w)) {
            QCOMPARE(b->text(), e.text);
            QCOMPARE(b->size(), QSize(65, 26));
            QVERIFY(b->autoRaise());
            QVERIFY(b->font().bold());
        }
    }
    QCOMPARE(m_form->Template_Separator2()->width(), 8);

    QStringList entries;
    // Separators become "-" and other entries become text plus shortcut, e.g. "&Visualiza Ctrl+I".
    for (QAction *a : m_form->Print_PopupMenu()->actions())
        entries << (a->isSeparator() ? u"-"_s : a->text() + u" "_s + a->shortcut().toString());
    QCOMPARE(entries, (QStringList{u"&Visualiza Ctrl+I"_s, u"&Imprime Ctrl+P"_s, u"-"_s,
                                   u"&Sair Ctrl+F4"_s}));
    // Not attached: its shortcuts do nothing until a derived form attaches it.
    QTest::keyClick(m_form, Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P reached no handler, because the menu is not attached to the form.
    QVERIFY(m_form->senders.isEmpty());

    QVERIFY(m_form->PrintDialog1()->testOption(QAbstractPrintDialog::PrintPageRange));
}

void tst_PrintForm7::bothButtonsAreWrappedOnOneHandler()
{
    QTest::mouseClick(m_form->B_Visualiza(), Qt::LeftButton);
    QTest::mouseClick(m_form->B_Imprime(), Qt::LeftButton);
    QCOMPARE(m_form->senders, (QList<QObject *>{m_form->B_Visualiza(), m_form->B_Imprime()}));
    // Both clicks ran, and the guard flag was released after each run.
    QVERIFY(!m_form->BotaoClicado());
}

void tst_PrintForm7::menuEntriesPassTheButtonAsSender_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("button");
    // The menu action's object name is paired with the button whose object the action must pass as
    // Sender.
    QTest::addRow("Visualiza1") << u"Visualiza1"_s << u"B_Visualiza"_s;
    QTest::addRow("Imprime1") << u"Imprime1"_s << u"B_Imprime"_s;
}

void tst_PrintForm7::menuEntriesPassTheButtonAsSender()
{
    QFETCH(QString, entry);
    QFETCH(QString, button);
    // Looked up by objectName; renaming an action makes the QVERIFY fail here.
    auto *action = m_form->findChild<QAction *>(entry);
    QVERIFY(action);
    action->trigger();
    // The sender is the tool button, not the triggering action.
    QCOMPARE(m_form->senders, QList<QObject *>{m_form->findChild<QToolButton *>(button)});
}

void tst_PrintForm7::reentrantClickIsRefusedSilently_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addRow("preview during preview") << u"B_Visualiza"_s << u"B_Visualiza"_s;
    QTest::addRow("print during preview") << u"B_Visualiza"_s << u"B_Imprime"_s;
    QTest::addRow("preview during print") << u"B_Imprime"_s << u"B_Visualiza"_s;
}

void tst_PrintForm7::reentrantClickIsRefusedSilently()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    auto *secondButton = m_form->findChild<QToolButton *>(second);
    bool guardedDuringRun = false;
    // The handler lets pending events run, as a modal preview does; a click arrives then.
    m_form->work = [&](QObject *) {
        // Any second entry returns at once, so a click that got through would not start another
        // nested loop; the size check below exposes it.
        if (m_form->senders.size() > 1)
            return;
        // Read inside the first run, this shows the guard is already set while the handler works.
        guardedDuringRun = m_form->BotaoClicado();
        QEventLoop loop;
        // With a 0 ms timer owned by the loop, the second click fires inside loop.exec(), while
        // the first run is still on the stack.
        QTimer::singleShot(0, &loop, [&] {
            QTest::mouseClick(secondButton, Qt::LeftButton);
            loop.quit();
        });
        loop.exec();
    };
    QTest::mouseClick(m_form->findChild<QToolButton *>(first), Qt::LeftButton);
    QVERIFY(guardedDuringRun);
    QCOMPARE(m_form->senders.size(), 1);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!m_form->BotaoClicado());
    // Once the run is over the next click works.
    QTest::mouseClick(secondButton, Qt::LeftButton);
    QCOMPARE(m_form->senders.size(), 2);
}

void tst_PrintForm7::handlerErrorIsShownOnceAndResetsTheGuard()
{
    int runs = 0;
    m_form->work = [&](QObject *) {
        // Throws only on the first run, so the second click succeeding proves the guard was reset
        // after the error.
        if (++runs == 1)
            throw ModuleError(u"ORA-00942: a tabela ou view não existe"_s);
    };
    QTest::mouseClick(m_form->B_Imprime(), Qt::LeftButton);
    QCOMPARE(m_messages, QStringList{u"ORA-00942: a tabela ou view não existe"_s});
    QVERIFY(!m_form->BotaoClicado());
    QTest::mouseClick(m_form->B_Imprime(), Qt::LeftButton);
    QCOMPARE(runs, 2);
    QCOMPARE(m_messages.size(), 1);

    // A silent abort from the handler shows nothing and resets the guard too.
    m_form->work = [](QObject *) { throw SilentAbort(); };
    // The menu action goes through the same guarded path as the button.
    m_form->Visualiza1()->trigger();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(!m_form->BotaoClicado());
}

void tst_PrintForm7::guardCommitsThePendingEditFirst()
{
    auto *edit = new TNumEdit(m_form);
    edit->setGeometry(10, 60, 100, 22);
    edit->show();
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // "42" is typed but not yet committed; the guard must make the edit exit before the handler
    // runs.
    QTest::keyClicks(edit, u"42"_s);
    QStringList order;
    // Logs Value() at the moment of exit, so "exit 42" shows the typed text was committed.
    connect(edit, &TNumEdit::exited, this, [&] { order << u"exit %1"_s.arg(edit->Value()); });
    m_form->work = [&](QObject *) { order << u"handler"_s; };
    QTest::mouseClick(m_form->B_Visualiza(), Qt::LeftButton);
    QCOMPARE(order, (QStringList{u"exit 42"_s, u"handler"_s}));
    QVERIFY(!edit->hasFocus());
}

void tst_PrintForm7::guardStopsWhenAControlRefusesItsText()
{
    auto *date = new TMaskedDateEdit(m_form);
    date->setDisplayFormat(u"dd/MM/yyyy"_s);
    date->setDate(QDate(2024, 3, 12));
    date->setGeometry(10, 60, 140, 22);
    date->show();
    date->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), date);
    QTest::keyClick(date, Qt::Key_Home);
    // After Home, these digits fill the mask as 31/02/2024, a date that does not exist.
    QTest::keyClicks(date, u"31022024"_s);
    int runs = 0;
    m_form->work = [&](QObject *) { ++runs; };
    QTest::mouseClick(m_form->B_Visualiza(), Qt::LeftButton);
    QCOMPARE(runs, 0);
    // The handler never ran, the refusal text was shown, and focus stayed on the date so it can be
    // corrected.
    QCOMPARE(m_messages, QStringList{u"A data 31/02/2024 não existe."_s});
    QVERIFY(date->hasFocus());
    QVERIFY(!m_form->BotaoClicado());
    // Typed again as a day the month has, the run goes ahead with it.
    QTest::keyClicks(date, u"29"_s);
    m_form->work = [&](QObject *) {
        ++runs;
        // 2024 is a leap year, so 29/02/2024 is valid and reaches the handler as typed.
        QCOMPARE(date->date(), QDate(2024, 2, 29));
    };
    QTest::mouseClick(m_form->B_Visualiza(), Qt::LeftButton);
    QCOMPARE(runs, 1);
    // No further message: the valid date passed the guard silently.
    QCOMPARE(m_messages.size(), 1);
}

void tst_PrintForm7::baseHandlersDoNothing()
{
    // Base form with no overrides: both handlers must do nothing, leave the form open and release
    // the guard.
    TCF_Print_Form7 form;
    show(&form);
    QTest::mouseClick(form.B_Visualiza(), Qt::LeftButton);
    form.Imprime1()->trigger();
    QVERIFY(m_messages.isEmpty());
    QVERIFY(form.isVisible());
    QVERIFY(!form.BotaoClicado());
}

void tst_PrintForm7::closeCommandsAndPrinterSetup()
{
    // Three close paths are checked in turn: the Sair1 action, the B_Sair button and
    // ToolButton6Click called directly.
    m_form->Sair1()->trigger();
    QVERIFY(!m_form->isVisible());
    show(m_form);
    QTest::mouseClick(m_form->B_Sair(), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    show(m_form);
    m_form->ToolButton6Click(m_form);
    QVERIFY(!m_form->isVisible());

    QPrintDialog *shown = nullptr;
    // The hook returns Rejected, so no modal dialog blocks the test. The previous hook is restored
    // right after so later tests are unaffected.
    const auto previous = TCF_Print_Form7::setPrintDialogHook([&](QPrintDialog *dialog) {
        shown = dialog;
        return int(QDialog::Rejected);
    });
    m_form->B_ConfiguraClick(m_form);
    TCF_Print_Form7::setPrintDialogHook(previous);
    // The dialog handed to the hook is the form's own PrintDialog1.
    QCOMPARE(shown, m_form->PrintDialog1());
}

void tst_PrintForm7::previewShowsTheReportAndReleasesTheWindow()
{
    Report report;
    report.output().outlineVisible = false;
    QPointer<TCF_Preview7> seen;
    int pages = 0;
    // Preview blocks, so this 0 ms timer runs inside its event loop. It waits for Executed, reads
    // the page count, then closes through Sair.
    QTimer::singleShot(0, this, [&] {
        seen = CF_Preview7;
        QTRY_VERIFY(seen && seen->Executed());
        pages = seen->ppViewer1()->PageCount();
        seen->B_Sair()->click();
    });
    // Fallback: rejects any preview still open after 20 s so a failed check cannot hang the run.
    QTimer::singleShot(20000, this, [] {
        if (CF_Preview7)
            CF_Preview7->reject();
    });
    m_form->Preview(m_form, &report);
    QVERIFY(seen);
    // A default Report lays out as exactly one page.
    QCOMPARE(pages, 1);
    // The preview is freed by deferred deletion; flushing DeferredDelete here makes both pointers
    // drop to null now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(seen.isNull());
    QVERIFY(CF_Preview7.isNull());
}

QTEST_MAIN(tst_PrintForm7)
#include "tst_print_form7.moc"
