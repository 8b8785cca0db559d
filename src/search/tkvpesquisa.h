// The lookup button: a flat tool button beside a return edit and a description label. A
// click (or F3 in the return edit) opens the lookup search dialog over the options' query
// and writes the picked code into the edit; leaving the edit with a typed code validates it.
#pragma once

#include "search/tdorvelta.h"

#include <QToolButton>
#include <functional>

class TF_PesquisaGlobal_kv;

class TkvPesquisa : public QToolButton
{
    Q_OBJECT

public:
    explicit TkvPesquisa(QWidget *parent = nullptr);
    ~TkvPesquisa() override;

    // The button's own options object.
    TDorvelta *DorveltaOptions() const { return m_options; }
    // Copies `options` into the button's own object (see TDorvelta::Assign).
    void setDorveltaOptions(const QObject *options);

    // Fired before every lookup and every database validation, so the form can set the
    // query's parameters. May throw: the lookup or validation then does not run.
    std::function<void(QObject *Sender)> OnParam;
    void Param();
    void ValidaParam();

    // Clicks the button: the lookup, then the slots a form connected to clicked(), which
    // run after it whether or not a code was picked. The lookup fires OnParam, opens a new
    // dialog owned by the button, writes the pick into the return edit (a bound
    // document-number edit's field, or an edit's text) and shows its description. Its
    // errors (Return, Description or Connection missing, a database error) are shown in the
    // application's error display. A disabled button does nothing.
    void Click();

    // The dialog whose pick the last validation read (null before the first pick).
    TF_PesquisaGlobal_kv *lastDialog() const;

private:
    void lookup();
    void writePick(const QVariant &code);

    TDorvelta *m_options;
    QPointer<TF_PesquisaGlobal_kv> m_dialog;
};
