// The lookup button: a flat tool button beside a return edit and a description label. A
// click (or F3 in the return edit) opens the lookup search dialog over the options' query
// and writes the picked code into the edit; leaving the edit with a typed code validates it.
#pragma once

#include "search/edithandlers.h"
#include "search/lookupparameters.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <functional>

// Options of the lookup button: the lookup query with its parameters, the return edit and
// description label it serves, the dialog settings, and the code validation that runs when
// the return edit is left.
class ClientDataSet;
class Connection;
class QLabel;
class QLineEdit;
class TkvPesquisa;

class TDorvelta : public QObject
{
    Q_OBJECT

public:
    // The operators of the lookup dialog's list, in its order (list position = value + 1).
    enum TOperador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };
    Q_ENUM(TOperador)

    static inline const QString DefaultMsgNotFound = QStringLiteral("...Não Encontrado");
    static inline const QString SqlOk = QStringLiteral("SQL Executado com Sucesso !");

    // `owner` is the lookup button (also the QObject parent); null only for a detached copy.
    explicit TDorvelta(TkvPesquisa *owner = nullptr);
    ~TDorvelta() override;

    TkvPesquisa *button() const { return m_button; }

    // Test switch: setting it to true runs the query text as it stands (no substitution)
    // once on Connection and shows "SQL Executado com Sucesso !" when it opens; it is false
    // again afterwards in every case. Throws the database's error.
    bool Active() const { return false; }
    void setActive(bool active);

    // Rows per packet of the lookup dialog; -1 fetches every row at once.
    int PacketRecords() const { return m_packetRecords; }
    void setPacketRecords(int count) { m_packetRecords = count; }
    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection) { m_connection = connection; }
    QString MsgNotFound() const { return m_msgNotFound; }
    void setMsgNotFound(const QString &text) { m_msgNotFound = text; }

    // The return edit. Setting another edit gives the previous one its own handlers back
    // (unless the form replaced ours meanwhile), saves the new one's exit and key handlers
    // and installs the options' handlers: the key handler calls the saved one, then clicks
    // the button on F3; the exit handler, when the text is not empty, validates the code,
    // then calls the saved one. The edit's destruction sets it to none.
    QLineEdit *Return() const;
    void setReturn(QLineEdit *edit);

    // The lookup query's lines. Setting them derives Params again.
    const QStringList &SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    // The lines joined by line breaks.
    QString sqlText() const;

    int Result() const { return m_result; }
    void setResult(int position) { m_result = position; }
    int Default() const { return m_default; }
    void setDefault(int position) { m_default = position; }
    TOperador Operator() const { return m_operator; }
    void setOperator(TOperador op) { m_operator = op; }
    QLabel *Description() const;
    void setDescription(QLabel *label);
    int ResultDesc() const { return m_resultDesc; }
    void setResultDesc(int position) { m_resultDesc = position; }
    int Width() const { return m_width; }
    void setWidth(int pixels) { m_width = pixels; }

    // One parameter per colon of the query, values set by the owner in OnParam.
    LookupParameters &Params() { return m_params; }
    const LookupParameters &Params() const { return m_params; }

    // The code of the last pick, and whether the next validation asks the database (false
    // only between a pick and the validation that follows it).
    QVariant Codigo;
    bool PesquisaBanco = true;

    // Copies SQL (deriving Params), Connection, Default, PacketRecords, Description and
    // Operator from another TDorvelta. Any other source throws ModuleError.
    void Assign(const QObject *source);

    // The query text after parameter substitution.
    QString substitutedSql() const;
    // Keeps the dataset of the dialog that answered the last lookup.
    void setDialogResult(ClientDataSet *dataSet);
    ClientDataSet *dialogResult() const;

    // Shows the description of the return edit's code: from the kept dialog result right
    // after a pick, else from the database (firing OnParam first). A code not found shows
    // MsgNotFound in a message box and in the label, and focuses the return edit; its text
    // stays. Throws ModuleError when Return, Description or Connection is missing and for a
    // database error.
    void ValidaCodigo();

    // ModuleError naming the first of Return, Description (and Connection with
    // `needsConnection`) that is not set.
    void requireSettings(bool needsConnection) const;

private:
    struct ExitHook;
    struct KeyHook;
    void validateFromDatabase();
    void validateFromResult();
    void notFound();
    void exitHandler(QObject *sender);
    void keyHandler(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void releaseReturn();

    TkvPesquisa *m_button;
    int m_packetRecords = -1;
    Connection *m_connection = nullptr;
    QString m_msgNotFound = DefaultMsgNotFound;
    QPointer<QLineEdit> m_return;
    QMetaObject::Connection m_returnGone;
    QStringList m_sql;
    int m_result = 0;
    int m_default = 1;
    TOperador m_operator = Contendo;
    QPointer<QLabel> m_description;
    int m_resultDesc = 0;
    int m_width = 468;
    LookupParameters m_params;

    QPointer<ClientDataSet> m_dialogResult;
    EditHandlers::ExitHandler m_savedExit;
    EditHandlers::KeyHandler m_savedKey;
};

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
