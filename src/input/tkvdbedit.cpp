// Document-number edit: data binding, number-only typing and CPF/CNPJ checks on exit.
#include "input/tkvdbedit.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/datasource.h"
#include "framework/keycharacter.h"
#include "framework/messagedialog.h"
#include "framework/systembeep.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QList>
#include <span>

using namespace Qt::StringLiterals;

TkvDBEdit::TkvDBEdit(QWidget *parent) : QLineEdit(parent), m_options(new Tdorvelta(this)) {}

TkvDBEdit::~TkvDBEdit() = default;

void TkvDBEdit::setDorveltaOptions(const QObject *options)
{
    m_options->Assign(options);
}

void TkvDBEdit::setDataSource(DataSource *source)
{
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSource = source;
    if (source) {
        m_links << connect(source, &DataSource::recordChanged, this, &TkvDBEdit::loadFromField)
                << connect(source, &DataSource::dataChanged, this, &TkvDBEdit::loadFromField)
                << connect(source, &QObject::destroyed, this, &TkvDBEdit::loadFromField);
    }
    loadFromField();
}

void TkvDBEdit::setDataField(const QString &fieldName)
{
    m_dataField = fieldName;
    loadFromField();
}

bool TkvDBEdit::isBound() const
{
    return m_dataSource && !m_dataField.isEmpty();
}

void TkvDBEdit::loadFromField()
{
    // Putting the dataset in edit state from a keystroke must not reset the text being typed.
    if (m_suppressReload || !isBound())
        return;
    QString text;
    try {
        text = m_dataSource->fieldText(m_dataField);
    } catch (const ModuleError &) {
        // A field missing from the dataset shows as an empty box.
    }
    if (text != this->text())
        setText(text);
    setModified(false);
}

bool TkvDBEdit::beginEdit()
{
    if (!isBound())
        return true;
    ClientDataSet *dataSet = m_dataSource->dataSet();
    if (!dataSet || !dataSet->isOpen() || dataSet->isEmpty())
        return false;
    if (dataSet->state() == DataSetState::Browse) {
        m_suppressReload = true;
        try {
            dataSet->edit();
        } catch (const ModuleError &error) {
            m_suppressReload = false;
            MessageDialog::show(this, QMessageBox::Critical, error.message());
            return false;
        }
        m_suppressReload = false;
    }
    return true;
}

bool TkvDBEdit::fieldAccepts(QChar c) const
{
    if (!isBound() || !m_dataSource->dataSet())
        return true;
    const Field *field = m_dataSource->dataSet()->findField(m_dataField);
    if (!field || !field->isNumeric())
        return true;
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E'
        || c == FormatSettings::current().decimalSeparator;
}

void TkvDBEdit::keyPressEvent(QKeyEvent *event)
{
    QChar k = KeyCharacter::of(event);
    if (k.isNull()) {
        // Text that is no character message (Alt+key) is not typed into the box.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            event->ignore();
            return;
        }
        // Delete changes the text without a character; it needs the edit state too.
        if (event->key() == Qt::Key_Delete && !isReadOnly() && !beginEdit()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const char16_t u = k.unicode();

    if (u >= 32 && !fieldAccepts(k)) {
        SystemBeep::beep();
        event->accept();
        return;
    }
    if (u == KeyCharacter::Escape && isBound()) {
        // Escape drops the typed text and shows the field's value again.
        loadFromField();
        selectAll();
        event->accept();
        return;
    }

    if (m_options->Number()) {
        const QChar decimal = FormatSettings::current().decimalSeparator;
        const bool passes = u == KeyCharacter::Backspace || u == KeyCharacter::Enter
            || k == u',' || k == u'.' || (u >= u'0' && u <= u'9');
        if (!passes) {
            event->accept();
            return;
        }
        if (k == u',' || k == u'.')
            k = decimal;
        if (k == decimal && text().contains(decimal)) {
            event->accept();
            return;
        }
    }

    const bool changesText = u == KeyCharacter::Backspace || u == KeyCharacter::CtrlV
        || u == KeyCharacter::CtrlX || u >= 32;
    if (changesText && !isReadOnly() && !beginEdit()) {
        event->accept();
        return;
    }
    if (u >= 32 && (event->text().isEmpty() || k != event->text().at(0))) {
        QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, QString(k));
        QLineEdit::keyPressEvent(&changed);
        event->setAccepted(changed.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TkvDBEdit::checkDocument()
{
    if (!m_options->Validate())
        return;
    QString message;
    if (m_options->Types() == Tdorvelta::Cnpj && !Tdorvelta::ValidaCNPJ(text()))
        message = CnpjInvalid;
    else if (m_options->Types() == Tdorvelta::Cpf && !Tdorvelta::ValidaCPF(text()))
        message = CpfInvalid;
    if (message.isEmpty())
        return;
    MessageDialog::show(this, QMessageBox::Warning, message);
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void TkvDBEdit::writeToField()
{
    if (!isBound() || !isModified())
        return;
    m_suppressReload = true;
    try {
        m_dataSource->setFieldText(m_dataField, text());
    } catch (const ModuleError &) {
        m_suppressReload = false;
        throw;
    }
    m_suppressReload = false;
    setModified(false);
    loadFromField();
}

void TkvDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup or a window switch does not leave the box for good.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    checkDocument();
    try {
        writeToField();
    } catch (const ModuleError &error) {
        // A text the field cannot take keeps the focus here, like the rejected document.
        selectAll();
        setFocus(Qt::OtherFocusReason);
        MessageDialog::show(this, QMessageBox::Critical, error.message());
        return;
    }
    Q_EMIT exited();
}

// Options of the document-number edit and the CPF/CNPJ check digits.
namespace {
// The digits of `text`, or false when it holds a character outside digits and `allowed`.
bool digitsOf(const QString &text, QStringView allowed, QList<int> *digits)
{
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits->append(c.unicode() - u'0');
        else if (!allowed.contains(c))
            return false;
    }
    return true;
}

// (sum of digit x weight, over as many digits as weights) mod 11 mod 10.
int checkDigit(const QList<int> &digits, qsizetype offset, std::span<const int> weights)
{
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += digits.at(offset + qsizetype(i)) * weights[i];
    return sum % 11 % 10;
}
} // namespace

Tdorvelta::Tdorvelta(QObject *owner) : QObject(owner)
{
    setObjectName(u"DorveltaOptions"_s);
}

void Tdorvelta::Assign(const QObject *source)
{
    if (const auto *other = qobject_cast<const Tdorvelta *>(source)) {
        m_types = other->m_types;
        m_number = other->m_number;
        return;
    }
    const QString from = source ? QString::fromLatin1(source->metaObject()->className())
                                : u"nil"_s;
    throw ModuleError(u"Não é possível atribuir "_s + from + u" a um Tdorvelta"_s);
}

bool Tdorvelta::ValidaCPF(const QString &text)
{
    QList<int> d;
    if (!digitsOf(text, u" -.", &d))
        return false;
    if (d.isEmpty())
        return true;
    if (d.size() != 11)
        return false;
    static constexpr int weights[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int c1 = checkDigit(d, 0, weights);
    // The second sum runs over D2..D9 and the first check digit as computed.
    QList<int> second = d.mid(1, 8);
    second.append(c1);
    const int c2 = checkDigit(second, 0, weights);
    return d.at(9) == c1 && d.at(10) == c2;
}

bool Tdorvelta::ValidaCNPJ(const QString &text)
{
    QList<int> d;
    if (!digitsOf(text, u" -./", &d))
        return false;
    if (d.isEmpty())
        return true;
    if (d.size() != 14)
        return false;
    static constexpr int w1[] = {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr int w2[] = {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    const int c1 = checkDigit(d, 0, w1);
    const int c2 = checkDigit(d, 0, w2);
    return d.at(12) == c1 && d.at(13) == c2;
}
