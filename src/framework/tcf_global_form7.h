// Base window of the framework: fixed-size centred dialog with the white tool-bar
// strip, Enter navigation between controls and grid columns, and the provider-flag
// helpers for datasets.
#pragma once

#include "data/field.h"

#include <QDialog>
#include <QStringList>

class ClientDataSet;
class QFrame;
class QToolBar;
class QWidget;

namespace Ui {
class TCF_Global_Form7;
}

class TCF_Global_Form7 : public QDialog
{
    Q_OBJECT

public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    // Key-press handler of the form, seen before the focused control. Enter on a
    // TDBGrid selects the next column (wrapping) and still reaches the grid; Enter on
    // any other control becomes 0 and moves the focus to the next tab stop (wrapping).
    virtual void FormKeyPress(QObject *sender, QChar &key);

    // For each name in order: the dataset's field of that name (case-insensitive) gets
    // exactly `flags` and stops being required. An unknown name throws the dataset's
    // ModuleError; the fields before it keep their new settings.
    void SetFlagField(ClientDataSet *dataSet, const QStringList &fields, ProviderFlags flags);
    // Fields named in `keys` (case-sensitive) get {pfInUpdate, pfInWhere, pfInKey}; every
    // other field loses pfInWhere. Names that match no field are ignored.
    void SetFlagKey(ClientDataSet *dataSet, const QStringList &keys);

    // The named components of the tool-bar strip. Derived forms append their buttons to
    // ToolBar1 (70 x 26, no focus), after Template_Separator1 and Panel_Separator_1.
    QFrame *Panel_ToolBar() const;
    QFrame *Panel_TopToolBar() const;
    QToolBar *ToolBar1() const;
    QWidget *Template_Separator1() const;
    QFrame *Panel_Separator_1() const;
    QFrame *Bevel_Panel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Derived forms of another size keep the strip across their whole width.
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void centreOnScreen();

    Ui::TCF_Global_Form7 *ui;
    bool m_centred = false;
    bool m_redelivering = false;
};
