// What the search windows share: the tool bar (OK, cancel, search, the hidden table
// button), the search controls (column list, operator list, search text, case options)
// and the two pop-up menus with their keys. A derived window lays the controls out, owns
// its grid and supplies the search itself.
//
// Keys, as the menus define them: F3 searches while the menu entry "Localizar" is enabled,
// Esc cancels (with a list or menu open it closes only that), Enter accepts, except in
// the search text, where Enter searches and then focuses the grid. A key or menu entry
// runs its button's handler also while the button is disabled. Handlers throw; what a
// key, menu or button starts is shown in the application's error display.
#pragma once

#include "search/searchstatement.h"

#include <QDialog>
#include <functional>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

class SearchDialogBase : public QDialog
{
    Q_OBJECT

public:
    ~SearchDialogBase() override;

    // Tool bar (37 px, white, a bottom rule).
    QFrame *ToolBar = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QFrame *Divider = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *B_Tabela = nullptr;

    // Search controls; the derived window places them.
    QComboBox *ComboBox1 = nullptr;  // search columns
    QComboBox *ComboBox2 = nullptr;  // the nine operators
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;

    // PopupMenu1 on the window and the grid, PopupMenu2 on the search text.
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    SearchStatement::CaseOption caseOption() const;
    // Text of the selected operator entry; empty when none is selected.
    QString operatorText() const;

    // The search; derived windows implement it. Throws on a database error.
    virtual void B_LocalizaClick() = 0;

    void B_OKClick();
    void B_CancelaClick();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    // Searches, then focuses the grid.
    void Localizar1Click();
    void Word_SearchChange();

protected:
    explicit SearchDialogBase(QWidget *parent = nullptr);

    // The grid that takes the focus after a search from the search text.
    virtual QWidget *gridWidget() const = 0;
    // Whether the grid holds a row Enter could accept; Enter does nothing without one.
    virtual bool hasRows() const { return true; }
    // Enter in the search text that no menu key took; nothing by default.
    virtual void Word_SearchKeyDown(int key);
    // Runs once the window is shown and its modal loop runs, so a handler that closes
    // the window (the single-row rule) ends that loop.
    virtual void FormShow() {}

    // Runs `body` through the application's error display.
    void runHandler(const std::function<void()> &body);
    // Attaches PopupMenu1 to `widget` (the grid) as its context menu.
    void attachWindowMenu(QWidget *widget);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    void buildSearchControls();
    void buildMenus();
    void buildKeys();
    void onEnter();

    QButtonGroup *m_caseGroup = nullptr;
};
