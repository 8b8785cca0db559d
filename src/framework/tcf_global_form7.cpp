// Base window of the framework: look, Enter navigation and provider-flag helpers.
#include "framework/tcf_global_form7.h"

#include "framework/formfonts.h"
#include "ui_tcf_global_form7.h"

#include "data/clientdataset.h"
#include "framework/keycharacter.h"
#include "framework/tdbgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
// Setting the Window role alone does not paint a plain widget's background. Auto-fill is what
// makes the white show behind the strip's panels.
void makeWhite(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

// The strip's three panels and the tool bar are painted white here, and the two separators get a
// fixed 26-pixel height. That is the same height as the buttons derived forms add to ToolBar1.
TCF_Global_Form7::TCF_Global_Form7(QWidget *parent)
    : QDialog(parent), ui(new Ui::TCF_Global_Form7)
{
    substituteFormFonts();
    ui->setupUi(this);
    makeWhite(ui->Panel_ToolBar);
    makeWhite(ui->Panel_TopToolBar);
    makeWhite(ui->Panel_Separator_1);
    // The selector names ToolBar1 by object name, so the rule applies to that tool bar only and
    // not to other tool bars.
    ui->ToolBar1->setStyleSheet(
        u"QToolBar#ToolBar1 { background: white; border: none; spacing: 0px; padding: 0px; }"_s);
    ui->Template_Separator1->setFixedSize(4, 26);
    ui->Panel_Separator_1->setFixedSize(1, 26);
    // Key preview: every key of this window passes FormKeyPress before its control.
    qApp->installEventFilter(this);
}

// Only the generated ui object is deleted here; the widgets it set up are children of the dialog
// and go with it.
TCF_Global_Form7::~TCF_Global_Form7()
{
    delete ui;
}

QFrame *TCF_Global_Form7::Panel_ToolBar() const { return ui->Panel_ToolBar; }
QFrame *TCF_Global_Form7::Panel_TopToolBar() const { return ui->Panel_TopToolBar; }
QToolBar *TCF_Global_Form7::ToolBar1() const { return ui->ToolBar1; }
QWidget *TCF_Global_Form7::Template_Separator1() const { return ui->Template_Separator1; }
QFrame *TCF_Global_Form7::Panel_Separator_1() const { return ui->Panel_Separator_1; }
QFrame *TCF_Global_Form7::Bevel_Panel() const { return ui->Bevel_Panel; }

// Enter on a grid of this window moves to the next column and wraps. With fieldCount 3, column 0
// becomes 1 and column 2 becomes 0. The key stays as it was, so eventFilter lets the grid still
// receive it. On any other control the key becomes 0, which eventFilter swallows without
// redelivery.
void TCF_Global_Form7::FormKeyPress(QObject *sender, QChar &key)
{
    Q_UNUSED(sender);
    if (key != QChar(KeyCharacter::Enter))
        return;
    if (auto *grid = qobject_cast<TDBGrid *>(QApplication::focusWidget());
        grid && grid->window() == this) {
        const int column = grid->selectedIndex();
        grid->setSelectedIndex(column < grid->fieldCount() - 1 ? column + 1 : 0);
        return;
    }
    key = QChar(0);
    focusNextPrevChild(true);
}

// A key that FormKeyPress leaves as it was is delivered normally. A key it changes is replaced by
// a new event that carries the new character. A key it sets to 0 is consumed.
bool TCF_Global_Form7::eventFilter(QObject *watched, QEvent *event)
{
    // m_redelivering keeps the replacement event sent below from passing through FormKeyPress a
    // second time.
    if (event->type() != QEvent::KeyPress || m_redelivering || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    // Only the first delivery, to the focused control of this window; a key that a
    // control ignores travels on to its parents and must not be handled twice.
    const bool first = target == QApplication::focusWidget() || (target == this && !focusWidget());
    if (!first || target->window() != this)
        return QDialog::eventFilter(watched, event);

    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QChar original = KeyCharacter::of(keyEvent);
    // A key with no character is never offered to FormKeyPress.
    if (original.isNull())
        return false;
    QChar key = original;
    FormKeyPress(this, key);
    if (key == original)
        return false;
    if (!key.isNull()) {
        // The replacement has key code 0 and carries the character only as its text. It goes
        // straight to the control that was to receive the original.
        QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        m_redelivering = true;
        QCoreApplication::sendEvent(target, &changed);
        m_redelivering = false;
    }
    // The original event is consumed whether a replacement was sent or not.
    return true;
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the form; derived forms bind it where they want it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only the widths follow the window; each strip component keeps its own height.
void TCF_Global_Form7::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    ui->Panel_ToolBar->resize(w, ui->Panel_ToolBar->height());
    ui->Panel_TopToolBar->resize(w, ui->Panel_TopToolBar->height());
    ui->ToolBar1->resize(w, ui->ToolBar1->height());
    ui->Bevel_Panel->resize(w, ui->Bevel_Panel->height());
    QDialog::resizeEvent(event);
}

void TCF_Global_Form7::showEvent(QShowEvent *event)
{
    // Centring happens only at the first show, so a window the person moved stays where it was
    // when it is shown again.
    if (!m_centred) {
        centreOnScreen();
        m_centred = true;
    }
    QDialog::showEvent(event);
}

void TCF_Global_Form7::centreOnScreen()
{
    // A window not yet on a screen is centred on the primary screen; with no screen at all it
    // stays where it is.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect frame = frameGeometry();
    // The available geometry leaves out areas such as task bars. On a 1920 x 1040 area an 800 x
    // 600 frame ends at top-left (560, 220).
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

// The flags replace whatever the field had, and names are handled in list order. A name given
// twice is set twice with the same values.
void TCF_Global_Form7::SetFlagField(ClientDataSet *dataSet, const QStringList &fields,
                                    ProviderFlags flags)
{
    for (const QString &name : fields) {
        Field *field = dataSet->fieldByName(name);
        field->setProviderFlags(flags);
        field->setRequired(false);
    }
}

// Key fields get exactly the three flags, so any other flags they had are dropped. Other fields
// keep all their flags but pfInWhere: {pfInUpdate, pfInWhere} becomes {pfInUpdate}.
void TCF_Global_Form7::SetFlagKey(ClientDataSet *dataSet, const QStringList &keys)
{
    for (Field *field : dataSet->fields()) {
        if (keys.contains(field->name(), Qt::CaseSensitive))
            field->setProviderFlags(ProviderFlags(pfInUpdate) | pfInWhere | pfInKey);
        else
            field->setProviderFlags(field->providerFlags() & ~ProviderFlags(pfInWhere));
    }
}
