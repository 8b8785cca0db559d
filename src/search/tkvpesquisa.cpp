// The lookup button: the lookup on click and the pick written into the return edit.
#include "search/tkvpesquisa.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/datasource.h"
#include "data/query.h"
#include "data/valuetext.h"
#include "framework/errordisplay.h"
#include "framework/messagedialog.h"
#include "input/tkvdbedit.h"
#include "search/lookupvalidation.h"
#include "search/tf_pesquisaglobal_kv.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

TkvPesquisa::TkvPesquisa(QWidget *parent) : QToolButton(parent), m_options(new TDorvelta(this))
{
    setAutoRaise(true);
    // Like a speed button it never takes the focus, so clicking it leaves the return edit
    // where it is and runs no validation.
    setFocusPolicy(Qt::NoFocus);
    // Connected first, so the lookup ends before any slot the form connects.
    connect(this, &QAbstractButton::clicked, this, [this] { ErrorDisplay::run(this, [this] { lookup(); }); });
}

TkvPesquisa::~TkvPesquisa() = default;

void TkvPesquisa::setDorveltaOptions(const QObject *options)
{
    m_options->Assign(options);
}

TF_PesquisaGlobal_kv *TkvPesquisa::lastDialog() const
{
    return m_dialog;
}

void TkvPesquisa::Param()
{
    if (OnParam)
        OnParam(this);
}

void TkvPesquisa::ValidaParam()
{
    if (OnParam)
        OnParam(this);
}

void TkvPesquisa::Click()
{
    click();
}

void TkvPesquisa::lookup()
{
    TDorvelta &o = *m_options;
    o.requireSettings(true);
    Param();

    auto *dialog = new TF_PesquisaGlobal_kv(this);
    // The dialog has no caption of its own; without one the window system shows the
    // program's name, so it carries the caption of the form the button sits on.
    const QString caption = window()->windowTitle().trimmed();
    dialog->setWindowTitle(caption.isEmpty() ? u"Pesquisa"_s : caption);
    dialog->resize(o.Width(), dialog->height());
    dialog->qryPesquisa->setConnection(o.connection());
    QVariant answer;
    try {
        answer = dialog->Open(o.substitutedSql(), o.Result(), o.Default(), int(o.Operator()) + 1,
                              pgWordSearch, o.PacketRecords(), QString());
    } catch (...) {
        dialog->deleteLater();
        throw;
    }
    // Only the dialog whose result the next validation reads stays; a cancelled one would
    // keep its rows, and in server mode an open statement, until the form closes.
    if (answer.isNull()) {
        dialog->deleteLater();
        return;
    }
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog = dialog;
    o.setDialogResult(dialog->cdsPesquisa);

    writePick(answer);
    o.Codigo = answer;
    o.PesquisaBanco = false;
    o.ValidaCodigo();
    if (QLineEdit *edit = o.Return())
        edit->setFocus(Qt::OtherFocusReason);
}

void TkvPesquisa::writePick(const QVariant &code)
{
    QLineEdit *edit = m_options->Return();
    // Only the document-number edit itself, not a class derived from it, takes the pick
    // through its field.
    if (edit->metaObject() == &TkvDBEdit::staticMetaObject) {
        auto *dbEdit = static_cast<TkvDBEdit *>(edit);
        DataSource *source = dbEdit->dataSource();
        if (source && source->dataSet() && !dbEdit->dataField().isEmpty()) {
            ClientDataSet *dataSet = source->dataSet();
            Field *field = dataSet->fieldByName(dbEdit->dataField());
            if (dataSet->state() == DataSetState::Browse)
                dataSet->edit();
            field->setValue(code);
            return;
        }
    }
    edit->setText(valueText(code));
}

// Lookup button options: settings, return-edit hooks, code validation and the test switch.
TDorvelta::TDorvelta(TkvPesquisa *owner) : QObject(owner), m_button(owner) {}

TDorvelta::~TDorvelta()
{
    // The edit outlives these options only with its own handlers back.
    releaseReturn();
}

void TDorvelta::setActive(bool active)
{
    if (!active)
        return;
    if (!m_connection)
        throw ModuleError(u"A pesquisa não tem a conexão definida (opção Connection)."_s);
    Query query(m_connection);
    query.setSql(sqlText());
    query.open();
    MessageDialog::show(m_button, QMessageBox::Information, SqlOk);
}

// The handlers the options install, of types of their own so that the options can tell
// them from handlers a form installed later.
struct TDorvelta::ExitHook
{
    TDorvelta *options;
    void operator()(QObject *sender) const { options->exitHandler(sender); }
};

struct TDorvelta::KeyHook
{
    TDorvelta *options;
    void operator()(QObject *sender, int &key, Qt::KeyboardModifiers shift) const
    {
        options->keyHandler(sender, key, shift);
    }
};

void TDorvelta::releaseReturn()
{
    if (m_returnGone)
        disconnect(m_returnGone);
    if (m_return) {
        // A handler the form installed after ours stays.
        const auto exit = EditHandlers::onExit(m_return);
        if (const ExitHook *hook = exit.target<ExitHook>(); hook && hook->options == this)
            EditHandlers::setOnExit(m_return, m_savedExit);
        const auto key = EditHandlers::onKeyDown(m_return);
        if (const KeyHook *hook = key.target<KeyHook>(); hook && hook->options == this)
            EditHandlers::setOnKeyDown(m_return, m_savedKey);
    }
    m_return = nullptr;
    m_savedExit = {};
    m_savedKey = {};
}

QLineEdit *TDorvelta::Return() const
{
    return m_return;
}

QLabel *TDorvelta::Description() const
{
    return m_description;
}

void TDorvelta::setDescription(QLabel *label)
{
    m_description = label;
}

void TDorvelta::setReturn(QLineEdit *edit)
{
    if (edit == m_return)
        return;
    releaseReturn();
    if (!edit)
        return;
    m_return = edit;
    m_savedExit = EditHandlers::onExit(edit);
    m_savedKey = EditHandlers::onKeyDown(edit);
    EditHandlers::setOnExit(edit, ExitHook{this});
    EditHandlers::setOnKeyDown(edit, KeyHook{this});
    m_returnGone = connect(edit, &QObject::destroyed, this, [this] {
        m_return = nullptr;
        m_savedExit = {};
        m_savedKey = {};
    });
}

void TDorvelta::setSQL(const QStringList &lines)
{
    m_sql = lines;
    m_params = LookupParameters::derive(sqlText());
}

QString TDorvelta::sqlText() const
{
    return m_sql.join(u'\n');
}

QString TDorvelta::substitutedSql() const
{
    return m_params.substitute(sqlText());
}

void TDorvelta::Assign(const QObject *source)
{
    const auto *other = qobject_cast<const TDorvelta *>(source);
    if (!other) {
        const QString kind = source ? QString::fromLatin1(source->metaObject()->className()) : u"nil"_s;
        throw ModuleError(u"Não é possível atribuir um %1 a um TDorvelta"_s.arg(kind));
    }
    setSQL(other->m_sql);
    m_connection = other->m_connection;
    m_default = other->m_default;
    m_packetRecords = other->m_packetRecords;
    m_description = other->m_description;
    m_operator = other->m_operator;
}

void TDorvelta::setDialogResult(ClientDataSet *dataSet)
{
    m_dialogResult = dataSet;
}

ClientDataSet *TDorvelta::dialogResult() const
{
    return m_dialogResult;
}

void TDorvelta::requireSettings(bool needsConnection) const
{
    if (!m_return)
        throw ModuleError(u"A pesquisa não tem a caixa de retorno definida (opção Return)."_s);
    if (!m_description)
        throw ModuleError(u"A pesquisa não tem o rótulo de descrição definido (opção Description)."_s);
    if (needsConnection && !m_connection)
        throw ModuleError(u"A pesquisa não tem a conexão definida (opção Connection)."_s);
}

void TDorvelta::ValidaCodigo()
{
    if (PesquisaBanco)
        validateFromDatabase();
    else
        validateFromResult();
}

void TDorvelta::validateFromDatabase()
{
    requireSettings(true);
    if (m_button)
        m_button->Param();
    const std::optional<QString> description = LookupValidation::findDescription(
        *m_connection, substitutedSql(), m_result, m_resultDesc, m_return->text());
    if (description)
        m_description->setText(*description);
    else
        notFound();
}

void TDorvelta::validateFromResult()
{
    const auto backToDatabase = qScopeGuard([this] { PesquisaBanco = true; });
    requireSettings(false);
    if (!m_dialogResult)
        return;
    const std::optional<QString> description =
        LookupValidation::describeFromResult(*m_dialogResult, m_result, m_resultDesc, Codigo);
    m_description->setText(description.value_or(QString()));
}

void TDorvelta::notFound()
{
    MessageDialog::show(m_return, QMessageBox::Critical, m_msgNotFound);
    m_description->setText(m_msgNotFound);
    m_return->setFocus(Qt::OtherFocusReason);
}

void TDorvelta::exitHandler(QObject *sender)
{
    if (!m_return || m_return->text().isEmpty())
        return;
    ValidaCodigo();
    if (m_savedExit)
        m_savedExit(sender);
}

void TDorvelta::keyHandler(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    if (m_savedKey)
        m_savedKey(sender, key, shift);
    if (key == Qt::Key_F3 && m_button)
        m_button->Click();
}
