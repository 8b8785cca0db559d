// Base class of report parameter windows: preview, print and close commands as tool-bar
// buttons and pop-up menu entries, the printer dialog, and the click guard that commits
// pending edits and refuses a second run while one is in progress.
#pragma once

#include "framework/tcf_global_form7.h"

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QPrintDialog;
class QToolButton;
class Report;

namespace Ui {
class TCF_Print_Form7;
}

// How a derived form supplies its work. The buttons are bound, by name, to the virtual
// handlers B_VisualizaClick and B_ImprimeClick; the click guard installed at the end of
// construction wraps those bindings, so overriding the virtuals is all a derived form does.
// To serve both commands from one handler, forward one virtual to the other and tell the
// command from Sender:
//
//     void B_VisualizaClick(QObject *Sender) override { B_ImprimeClick(Sender); }
//     void B_ImprimeClick(QObject *Sender) override
//     {
//         if (Sender == B_Visualiza()) ... preview ...
//         if (Sender == B_Imprime()) ... print ...
//     }
//
// Sender is the button whether it was pressed or its menu entry was chosen. A handler
// reports failure by throwing ModuleError (shown once) or SilentAbort (not shown).
class TCF_Print_Form7 : public TCF_Global_Form7
{
    Q_OBJECT

public:
    // A click event: a handler called with the component that fired it.
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    // Runs the printer dialog; tests replace it so nothing blocks. Empty restores exec().
    using PrintDialogHook = std::function<int(QPrintDialog *dialog)>;

    explicit TCF_Print_Form7(QWidget *parent = nullptr);
    ~TCF_Print_Form7() override;

    QToolButton *B_Visualiza() const;
    QToolButton *B_Imprime() const;
    QWidget *Template_Separator2() const;
    QToolButton *B_Sair() const;

    // Not attached to the form or any control; a derived form may attach it.
    QMenu *Print_PopupMenu() const { return m_popupMenu; }
    QAction *Visualiza1() const;
    QAction *Imprime1() const;
    QAction *N2() const;
    QAction *Sair1() const;

    // Created on first use, with page-range selection enabled.
    QPrintDialog *PrintDialog1();
    static PrintDialogHook setPrintDialogHook(PrintDialogHook hook);

    // The click event a button fires now (empty: none). Setting it after construction
    // replaces the guard too, as the saved handlers are fixed at creation.
    TNotifyEvent OnClick(QAbstractButton *button) const;
    void setOnClick(QAbstractButton *button, TNotifyEvent event);

    bool BotaoClicado() const { return m_botaoClicado; }

    // The status line along the foot of the window: what became of the last print (where
    // it went, a fitted paper, a job that waits). Empty until there is something to say.
    QLabel *L_Status() const { return m_status; }
    void setStatusText(const QString &text);

    // Runs a long piece of report work (a print, a PDF) with the progress dialog: the
    // report commands are disabled and the form does not close while it runs. False when
    // the person cancelled it; the status line then says so. Errors propagate.
    bool runWithProgress(const std::function<void()> &work);
    bool isRunningWork() const { return m_runningWork; }

    // Shows `report` in a new preview window held by CF_Preview7, modally; the window is
    // released afterwards, also when the preview fails. Errors propagate.
    void Preview(QObject *Sender, Report *report);

public Q_SLOTS:
    // Derived forms override these with their preview and print work; here they do nothing.
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Visualiza1Click(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);
    // For derived forms: shows PrintDialog1 without looking at the answer.
    void B_ConfiguraClick(QObject *Sender);
    // For derived forms: closes the window.
    void ToolButton6Click(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Run once at the end of construction: saves the buttons' click events and installs
    // the guards in their place.
    void FormCreate(QObject *Sender);
    // The guards: commit pending edits by taking the focus away, refuse re-entry with a
    // SilentAbort, run the saved handler with the same Sender, always reset BotaoClicado.
    void GuardaVisualiza(QObject *Sender);
    void GuardaImprime(QObject *Sender);

    TNotifyEvent EventoVisualizaFilho;
    TNotifyEvent EventoImprimeFilho;

private:
    void guard(QObject *Sender, const TNotifyEvent &saved);
    void bindButton(QAbstractButton *button, TNotifyEvent event);
    void fireClick(QAbstractButton *button);

    Ui::TCF_Print_Form7 *ui;
    QMenu *m_popupMenu;
    QPrintDialog *m_printDialog = nullptr;
    QLabel *m_status;
    QList<QPair<QAbstractButton *, TNotifyEvent>> m_onClick;
    bool m_botaoClicado = false;
    bool m_runningWork = false;
};
