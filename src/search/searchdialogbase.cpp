// Tool bar, search controls, menus and keys of the search windows.
#include "search/searchdialogbase.h"

#include "framework/errordisplay.h"
#include "framework/formfonts.h"
#include "framework/popupescape.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Builds one tool-bar button in the shared style: flat until hovered (auto-raise), text only, 65
// px wide, and never taking keyboard focus, so a click leaves the focus where it was, for example
// in the search text.
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(65);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}
} // namespace

SearchDialogBase::SearchDialogBase(QWidget *parent) : QDialog(parent)
{
    // buildSearchControls must run before buildMenus, which sets the context-menu policy on
    // Word_Search and needs that widget to exist.
    substituteFormFonts();
    setFont(QFont(u"MS Sans Serif"_s, 8));
    setWindowTitle(u"Pesquisa "_s);
    buildToolBar();
    buildSearchControls();
    buildMenus();
    buildKeys();
}

SearchDialogBase::~SearchDialogBase() = default;

void SearchDialogBase::buildToolBar()
{
    ToolBar = new QFrame(this);
    ToolBar->setObjectName(u"ToolBar"_s);
    ToolBar->setFixedHeight(37);
    ToolBar->setAutoFillBackground(true);
    // The selectors match object names, so the style reaches only this frame and its tool buttons
    // and leaves the rest of the dialog alone.
    ToolBar->setStyleSheet(
        u"#ToolBar { background: white; border-bottom: 1px solid #808080; }"
        "#ToolBar QToolButton { color: navy; font-weight: bold; }"_s);
    // The ampersand makes Alt plus the next letter click the button, even though the button takes
    // no focus.
    B_OK = toolButton(ToolBar, u"B_OK"_s, u"&OK"_s);
    B_Cancela = toolButton(ToolBar, u"B_Cancela"_s, u"&Cancela"_s);
    Divider = new QFrame(ToolBar);
    Divider->setObjectName(u"Divider"_s);
    Divider->setFrameShape(QFrame::VLine);
    Divider->setFrameShadow(QFrame::Sunken);
    B_Localiza = toolButton(ToolBar, u"B_Localiza"_s, u"&Localizar"_s);
    B_Localiza->setToolTip(u"Localiza um registro"_s);
    // Starts disabled because the search text starts empty; Word_SearchChange enables it once text
    // is typed.
    B_Localiza->setEnabled(false);
    B_Tabela = toolButton(ToolBar, u"B_Tabela"_s, u"&Tabela"_s);
    B_Tabela->setVisible(false);

    auto *layout = new QHBoxLayout(ToolBar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The casts give the initializer list the single element type QWidget*, so the buttons and the
    // divider frame can share one loop.
    for (QWidget *w : {static_cast<QWidget *>(B_OK), static_cast<QWidget *>(B_Cancela),
                       static_cast<QWidget *>(Divider), static_cast<QWidget *>(B_Localiza),
                       static_cast<QWidget *>(B_Tabela)})
        layout->addWidget(w);
    // The stretch keeps the buttons packed at the left instead of spreading them across the bar.
    layout->addStretch();

    // Each entry point wraps its handler in runHandler, so an error it throws goes to the error
    // display; every signal below is wired the same way.
    connect(B_OK, &QToolButton::clicked, this, [this] { runHandler([this] { B_OKClick(); }); });
    connect(B_Cancela, &QToolButton::clicked, this,
            [this] { runHandler([this] { B_CancelaClick(); }); });
    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { runHandler([this] { B_LocalizaClick(); }); });
}

void SearchDialogBase::buildSearchControls()
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    ComboBox2->setFixedWidth(81);
    // Entries come in the order of SearchStatement::operators(), so a caller's 1-based
    // DefaultOperator maps to index DefaultOperator - 1. Predicado recognises entries by their
    // text.
    ComboBox2->addItems(SearchStatement::operators());
    Word_Search = new QLineEdit(this);
    Word_Search->setObjectName(u"Word_Search"_s);
    Word_Search->setFixedWidth(196);
    // The filter lets eventFilter see each key pressed in the search text before the line edit
    // handles it.
    Word_Search->installEventFilter(this);
    RadioMaiuscula = new QRadioButton(u"&Maiúsculas"_s, this);
    RadioMaiuscula->setObjectName(u"RadioMaiuscula"_s);
    RadioMinuscula = new QRadioButton(u"Mi&núsculas"_s, this);
    RadioMinuscula->setObjectName(u"RadioMinuscula"_s);
    RadioIdentico = new QRadioButton(u"&Idêntico"_s, this);
    RadioIdentico->setObjectName(u"RadioIdentico"_s);
    m_caseGroup = new QButtonGroup(this);
    m_caseGroup->addButton(RadioMaiuscula);
    m_caseGroup->addButton(RadioMinuscula);
    m_caseGroup->addButton(RadioIdentico);
    // With RadioMaiuscula checked at the start, caseOption() returns Upper until the user picks
    // another option.
    RadioMaiuscula->setChecked(true);

    // Tab follows the order in which a search is filled in: column, operator, text, then the case
    // options.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, RadioMinuscula);
    setTabOrder(RadioMinuscula, RadioIdentico);

    // textChanged also fires for text set by code, so the Localizar button's state always follows
    // the current text.
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { runHandler([this] { Word_SearchChange(); }); });
}

void SearchDialogBase::buildMenus()
{
    // The shortcuts shown in the menus act through buildKeys(); the entries themselves
    // live only in the menus, so their keys never compete with each other.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    Pesquisar1 = PopupMenu1->addAction(u"&Localizar"_s);
    Pesquisar1->setObjectName(u"Pesquisar1"_s);
    Pesquisar1->setShortcut(Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(u"N1"_s);
    OK1 = PopupMenu1->addAction(u"OK"_s);
    OK1->setObjectName(u"OK1"_s);
    OK1->setShortcut(Qt::Key_Return);
    Cancela1 = PopupMenu1->addAction(u"Cancela"_s);
    Cancela1->setObjectName(u"Cancela1"_s);
    Cancela1->setShortcut(Qt::Key_Escape);
    // With the WidgetShortcut context, each key acts only while the menu widget itself has focus.
    // Otherwise it would share a key with a QShortcut from buildKeys, and Qt fires neither of two
    // ambiguous shortcuts.
    for (QAction *a : {Pesquisar1, OK1, Cancela1})
        a->setShortcutContext(Qt::WidgetShortcut);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    Localizar1 = PopupMenu2->addAction(u"Localizar"_s);
    Localizar1->setObjectName(u"Localizar1"_s);
    Localizar1->setShortcut(Qt::Key_Return);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);

    connect(Pesquisar1, &QAction::triggered, this,
            [this] { runHandler([this] { Pesquisar1Click(); }); });
    connect(OK1, &QAction::triggered, this, [this] { runHandler([this] { OK1Click(); }); });
    connect(Cancela1, &QAction::triggered, this,
            [this] { runHandler([this] { Cancela1Click(); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { runHandler([this] { Localizar1Click(); }); });

    // With CustomContextMenu, a right click emits the position in this widget's coordinates;
    // mapToGlobal turns it into the screen point that popup() needs.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    // Replaces the line edit's standard edit menu with PopupMenu2.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
}

void SearchDialogBase::attachWindowMenu(QWidget *widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the coordinates of `widget`, not of the dialog, so it is mapped from
    // that widget.
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint &pos) { PopupMenu1->popup(widget->mapToGlobal(pos)); });
}

void SearchDialogBase::buildKeys()
{
    // One window shortcut per key; Enter tells the search text from the rest by focus,
    // as the search text's own menu takes the key before the window's.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // The entry's state is checked at key time, so F3 does nothing in a window opened without the
    // search controls, where the derived Open disables Pesquisar1.
    connect(f3, &QShortcut::activated, this, [this] {
        if (Pesquisar1->isEnabled())
            runHandler([this] { Pesquisar1Click(); });
    });
    // Esc with a list or menu open is the popup's: it closes only that.
    PopupEscape::install();
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { runHandler([this] { Cancela1Click(); }); });
    // Qt treats Return and keypad Enter as distinct keys, so each gets its own shortcut; both lead
    // to onEnter.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this] { onEnter(); });
    }
}

void SearchDialogBase::onEnter()
{
    // The choice depends on focus at key time. In the search text, Enter searches. Anywhere else
    // it accepts, but only when hasRows() is true, so in an empty grid the key does nothing.
    if (focusWidget() == Word_Search)
        runHandler([this] { Localizar1Click(); });
    else if (hasRows())
        runHandler([this] { OK1Click(); });
}

bool SearchDialogBase::eventFilter(QObject *watched, QEvent *event)
{
    // Every key press in the search text is passed to Word_SearchKeyDown, Enter included. The
    // event itself is handed on to QDialog's filter rather than consumed here.
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        runHandler([this, key] { Word_SearchKeyDown(key); });
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialogBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued, FormShow runs once the window is visible, so the focus it sets lands on a shown
    // widget. It runs on every show, not only the first.
    QMetaObject::invokeMethod(this, [this] { runHandler([this] { FormShow(); }); },
                              Qt::QueuedConnection);
}

SearchStatement::CaseOption SearchDialogBase::caseOption() const
{
    // If no button is checked, the result falls through to Upper, the same as with RadioMaiuscula.
    if (RadioMinuscula->isChecked())
        return SearchStatement::CaseOption::Lower;
    if (RadioIdentico->isChecked())
        return SearchStatement::CaseOption::Identical;
    return SearchStatement::CaseOption::Upper;
}

QString SearchDialogBase::operatorText() const
{
    // An index of -1 gives an empty string; the derived Open produces that index when
    // DefaultOperator is 0 (0 - 1).
    return ComboBox2->currentIndex() < 0 ? QString() : ComboBox2->currentText();
}

void SearchDialogBase::B_OKClick()
{
    // done() ends the exec() loop with this code; the derived Open reads a result only for
    // Accepted.
    done(QDialog::Accepted);
}

void SearchDialogBase::B_CancelaClick()
{
    done(QDialog::Rejected);
}

// The menu and key handlers forward to the button handlers, so a derived window overrides only
// B_LocalizaClick and every path reaches it.
void SearchDialogBase::Pesquisar1Click()
{
    B_LocalizaClick();
}

void SearchDialogBase::OK1Click()
{
    B_OKClick();
}

void SearchDialogBase::Cancela1Click()
{
    B_CancelaClick();
}

void SearchDialogBase::Localizar1Click()
{
    B_LocalizaClick();
    // If the search accepted and closed the window, the focus is left alone. If B_LocalizaClick
    // throws, as the derived search does to end the command, this line is skipped and the focus
    // stays in the search text.
    if (isVisible())
        gridWidget()->setFocus();
}

void SearchDialogBase::Word_SearchChange()
{
    // Whitespace-only text counts as non-empty here, although Predicado trims it.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void SearchDialogBase::Word_SearchKeyDown(int)
{
}

void SearchDialogBase::runHandler(const std::function<void()> &body)
{
    ErrorDisplay::run(this, body);
}
