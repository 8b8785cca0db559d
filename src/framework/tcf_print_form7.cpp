// The print form: report commands, printer dialog and the click guard.
#include "framework/tcf_print_form7.h"
#include "ui_tcf_print_form7.h"

#include "common/moduleerror.h"
#include "framework/errordisplay.h"
#include "framework/runprogressdialog.h"
#include "framework/tcf_preview7.h"
#include "reportengine/qttranslations.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QToolBar>

namespace {
// A function-local static, so one hook serves every print form and exists from the first call on;
// setPrintDialogHook swaps it and B_ConfiguraClick reads it.
TCF_Print_Form7::PrintDialogHook &printDialogHook()
{
    static TCF_Print_Form7::PrintDialogHook hook;
    return hook;
}

// Navy text, and the button is pinned at the size it has when this runs, so the tool bar it joins
// cannot stretch or shrink it.
void styleSpeedButton(QToolButton *button)
{
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(p);
    button->setFixedSize(button->size());
}
} // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget *parent)
    : TCF_Global_Form7(parent), ui(new Ui::TCF_Print_Form7), m_popupMenu(new QMenu(this)), m_status(new QLabel(this))
{
    // Qt's own windows this form opens (the print dialog, message buttons) speak Portuguese.
    QtTranslations::ensurePortuguese();
    ui->setupUi(this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // System menu and close box only: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    for (QToolButton *b : {ui->B_Visualiza, ui->B_Imprime, ui->B_Sair})
        styleSpeedButton(b);
    ui->Template_Separator2->setFixedSize(8, 26);
    // The base strip's own pieces come first, so the buttons start at x 5.
    ToolBar1()->addWidget(ui->B_Visualiza);
    ToolBar1()->addWidget(ui->B_Imprime);
    ToolBar1()->addWidget(ui->Template_Separator2);
    ToolBar1()->addWidget(ui->B_Sair);

    m_popupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    ui->N2->setSeparator(true);
    m_popupMenu->addActions({ui->Visualiza1, ui->Imprime1, ui->N2, ui->Sair1});
    // Each menu entry only clicks its button, so a menu choice goes through the same binding and
    // guard as a press, and the handler's Sender is the button.
    connect(ui->Visualiza1, &QAction::triggered, this, [this] { Visualiza1Click(ui->Visualiza1); });
    connect(ui->Imprime1, &QAction::triggered, this, [this] { Imprime1Click(ui->Imprime1); });
    connect(ui->Sair1, &QAction::triggered, this, [this] { Sair1Click(ui->Sair1); });

    // The clicked signal looks up the button's binding at click time through fireClick, so a later
    // bindButton (the guards FormCreate installs) takes effect without reconnecting.
    for (QToolButton *b : {ui->B_Visualiza, ui->B_Imprime, ui->B_Sair})
        connect(b, &QAbstractButton::clicked, this, [this, b] { fireClick(b); });
    // The bindings of the form definition, made by name: they reach a derived override.
    bindButton(ui->B_Visualiza, [this](QObject *s) { B_VisualizaClick(s); });
    bindButton(ui->B_Imprime, [this](QObject *s) { B_ImprimeClick(s); });
    bindButton(ui->B_Sair, [this](QObject *s) { B_SairClick(s); });

    // Must stay last: FormCreate saves the bindings made just above and puts the guards in their
    // place; called before them it would save empty events.
    FormCreate(this);
}

TCF_Print_Form7::~TCF_Print_Form7()
{
    delete ui;
}

QToolButton *TCF_Print_Form7::B_Visualiza() const { return ui->B_Visualiza; }
QToolButton *TCF_Print_Form7::B_Imprime() const { return ui->B_Imprime; }
QWidget *TCF_Print_Form7::Template_Separator2() const { return ui->Template_Separator2; }
QToolButton *TCF_Print_Form7::B_Sair() const { return ui->B_Sair; }
QAction *TCF_Print_Form7::Visualiza1() const { return ui->Visualiza1; }
QAction *TCF_Print_Form7::Imprime1() const { return ui->Imprime1; }
QAction *TCF_Print_Form7::N2() const { return ui->N2; }
QAction *TCF_Print_Form7::Sair1() const { return ui->Sair1; }

QPrintDialog *TCF_Print_Form7::PrintDialog1()
{
    // Built on demand: a printer dialog asks the print system for its printers.
    if (!m_printDialog) {
        QtTranslations::ensurePortuguese();
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

// The tooltip repeats the text because the label shows at most two lines of it.
void TCF_Print_Form7::setStatusText(const QString &text)
{
    m_status->setText(text);
    m_status->setToolTip(text);
}

void TCF_Print_Form7::resizeEvent(QResizeEvent *event)
{
    TCF_Global_Form7::resizeEvent(event);
    // Below the parameter rows, across the whole width, in two lines at most.
    m_status->setGeometry(8, height() - 30, width() - 16, 28);
}

TCF_Print_Form7::PrintDialogHook TCF_Print_Form7::setPrintDialogHook(PrintDialogHook hook)
{
    // Returns the hook that was installed before, so a caller can put it back afterwards.
    return std::exchange(printDialogHook(), std::move(hook));
}

TCF_Print_Form7::TNotifyEvent TCF_Print_Form7::OnClick(QAbstractButton *button) const
{
    // A button that was never bound gives an empty event, which fireClick skips.
    for (const auto &[b, event] : m_onClick) {
        if (b == button)
            return event;
    }
    return {};
}

void TCF_Print_Form7::setOnClick(QAbstractButton *button, TNotifyEvent event)
{
    bindButton(button, std::move(event));
}

// At most one entry per button: binding a button again replaces its event in place instead of
// adding a second one.
void TCF_Print_Form7::bindButton(QAbstractButton *button, TNotifyEvent event)
{
    for (auto &entry : m_onClick) {
        if (entry.first == button) {
            entry.second = std::move(event);
            return;
        }
    }
    m_onClick.append({button, std::move(event)});
}

void TCF_Print_Form7::fireClick(QAbstractButton *button)
{
    // A copy: the handler may rebind the button while it runs.
    const TNotifyEvent event = OnClick(button);
    // Runs the event inside ErrorDisplay::run with this form as parent; the guard's SilentAbort
    // and a handler's ModuleError are thrown into that call.
    if (event)
        ErrorDisplay::run(this, [&] { event(button); });
}

void TCF_Print_Form7::FormCreate(QObject *Sender)
{
    Q_UNUSED(Sender);
    QCoreApplication::processEvents();
    // Saves the constructor's bindings, which call the virtual handlers at click time, so a
    // derived override is reached through them once construction is over.
    EventoVisualizaFilho = OnClick(ui->B_Visualiza);
    EventoImprimeFilho = OnClick(ui->B_Imprime);
    // Only preview and print get guards; B_Sair keeps its direct binding, so closing is not
    // refused while a run is in progress.
    bindButton(ui->B_Visualiza, [this](QObject *s) { GuardaVisualiza(s); });
    bindButton(ui->B_Imprime, [this](QObject *s) { GuardaImprime(s); });
    m_botaoClicado = false;
}

void TCF_Print_Form7::GuardaVisualiza(QObject *Sender)
{
    guard(Sender, EventoVisualizaFilho);
}

void TCF_Print_Form7::GuardaImprime(QObject *Sender)
{
    guard(Sender, EventoImprimeFilho);
}

// Pending edits are committed first, and only then is re-entry checked, so a control that rejects
// its text stops the run without setting BotaoClicado.
void TCF_Print_Form7::guard(QObject *Sender, const TNotifyEvent &saved)
{
    // Leaving the control runs its exit processing: edits are written and validated.
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
        // A control that refused its text took the focus back and said why: no run.
        if (focusWidget())
            throw SilentAbort();
    }
    // A second preview or print while one is running (reached through an event loop the first one
    // runs) ends silently.
    if (m_botaoClicado)
        throw SilentAbort();
    m_botaoClicado = true;
    // The handler may destroy the form, so the reset goes through a QPointer; the scope guard also
    // clears the flag when the handler throws.
    const QPointer<TCF_Print_Form7> self(this);
    const auto reset = qScopeGuard([self] {
        if (self)
            self->m_botaoClicado = false;
    });
    if (saved)
        saved(Sender);
}

void TCF_Print_Form7::B_VisualizaClick(QObject *Sender)
{
    Q_UNUSED(Sender);
}

void TCF_Print_Form7::B_ImprimeClick(QObject *Sender)
{
    Q_UNUSED(Sender);
}

void TCF_Print_Form7::B_SairClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    close();
}

void TCF_Print_Form7::Visualiza1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->B_Visualiza->click();
}

void TCF_Print_Form7::Imprime1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->B_Imprime->click();
}

void TCF_Print_Form7::Sair1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    ui->B_Sair->click();
}

void TCF_Print_Form7::B_ConfiguraClick(QObject *Sender)
{
    // With a hook installed the dialog is handed to it instead of exec(); the result is ignored
    // either way.
    Q_UNUSED(Sender);
    QPrintDialog *dialog = PrintDialog1();
    if (printDialogHook())
        printDialogHook()(dialog);
    else
        dialog->exec();
}

void TCF_Print_Form7::ToolButton6Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    close();
}

bool TCF_Print_Form7::runWithProgress(const std::function<void()> &work)
{
    // Buttons and menu entries alike have an "enabled" property, so one list disables all six
    // commands.
    const QList<QObject *> commands = {ui->B_Visualiza, ui->B_Imprime, ui->B_Sair,
                                       ui->Visualiza1, ui->Imprime1, ui->Sair1};
    for (QObject *c : commands)
        c->setProperty("enabled", false);
    m_runningWork = true;
    const QPointer<TCF_Print_Form7> self(this);
    // Runs on return and on an exception from the work; when the form is gone by then, nothing is
    // touched.
    const auto restore = qScopeGuard([self, commands] {
        if (!self)
            return;
        self->m_runningWork = false;
        for (QObject *c : commands)
            c->setProperty("enabled", true);
    });
    RunProgressDialog progress(this);
    // True when the work ran to its end; false means the person cancelled it.
    if (progress.run(work))
        return true;
    setStatusText(QStringLiteral("Relatório cancelado: nada foi impresso nem gravado."));
    return false;
}

void TCF_Print_Form7::closeEvent(QCloseEvent *event)
{
    // The run under the progress dialog needs the form until it ends.
    if (m_runningWork) {
        // Ignoring the event keeps the form, and the work under the progress dialog, alive.
        event->ignore();
        return;
    }
    TCF_Global_Form7::closeEvent(event);
}

void TCF_Print_Form7::Preview(QObject *Sender, Report *report)
{
    Q_UNUSED(Sender);
    // Owned by the application, not by this form, and released once its events are done.
    auto *window = new TCF_Preview7(nullptr);
    CF_Preview7 = window;
    const QPointer<TCF_Preview7> guardPtr(window);
    // deleteLater lets events still queued for the window run first; the scope guard fires also
    // when Execute throws, and skips a window already gone.
    const auto release = qScopeGuard([guardPtr] {
        if (guardPtr)
            guardPtr->deleteLater();
    });
    window->Execute(report);
}
