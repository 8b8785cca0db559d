// The lookup button: the lookup on click and the pick written into the return edit.
#include "search/tkvpesquisa.h"

#include "data/clientdataset.h"
#include "data/datasource.h"
#include "data/query.h"
#include "data/valuetext.h"
#include "framework/errordisplay.h"
#include "input/tkvdbedit.h"
#include "search/tf_pesquisaglobal_kv.h"

#include <QLineEdit>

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
