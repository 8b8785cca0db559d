// Data-aware edit box for Brazilian document numbers: shows and edits one field of a
// data source, optionally restricts typing to a number, and checks a CPF or CNPJ
// when the focus leaves.
#pragma once

#include "data/datasource.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

// Options of the document-number edit: number-only typing, the kind of document
// held and whether it is checked on exit; plus the CPF and CNPJ check-digit tests.
class Tdorvelta : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Number READ Number WRITE setNumber)
    Q_PROPERTY(TTipo Types READ Types WRITE setTypes)
    Q_PROPERTY(bool Validate READ Validate WRITE setValidate)

public:
    enum TTipo { Normal, Cpf, Cnpj };
    Q_ENUM(TTipo)

    // `owner` is the edit the options belong to (also the QObject parent).
    explicit Tdorvelta(QObject *owner = nullptr);

    QObject *GetOwner() const { return parent(); }

    bool Number() const { return m_number; }
    void setNumber(bool number) { m_number = number; }
    TTipo Types() const { return m_types; }
    void setTypes(TTipo types) { m_types = types; }
    bool Validate() const { return m_validate; }
    void setValidate(bool validate) { m_validate = validate; }

    // Copies Types and Number (not Validate) from another Tdorvelta. Any other source
    // throws ModuleError "Não é possível atribuir <class> a um Tdorvelta" and changes nothing.
    void Assign(const QObject *source);

    // True for an empty text (or only spaces and separators) and for a text of digits,
    // spaces, "-" and "." with exactly 11 digits whose two check digits are right.
    static bool ValidaCPF(const QString &text);
    // As ValidaCPF for 14 digits, "/" also allowed.
    static bool ValidaCNPJ(const QString &text);

private:
    bool m_number = false;
    TTipo m_types = Normal;
    bool m_validate = false;
};

class TkvDBEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Tdorvelta *DorveltaOptions READ DorveltaOptions)

public:
    static inline const QString CnpjInvalid = QStringLiteral("O CNPJ Informado é Inválido !");
    static inline const QString CpfInvalid = QStringLiteral("O CPF Informado é Inválido !");

    explicit TkvDBEdit(QWidget *parent = nullptr);
    ~TkvDBEdit() override;

    // The edit's own options object.
    Tdorvelta *DorveltaOptions() const { return m_options; }
    // Copies `options` into the edit's own object (Types and Number, see Tdorvelta::Assign).
    void setDorveltaOptions(const QObject *options);

    DataSource *dataSource() const { return m_dataSource; }
    // Binds the edit to `fieldName` of `source`; the text follows the current record.
    void setDataSource(DataSource *source);
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &fieldName);

Q_SIGNALS:
    // The focus left and the text (when changed) was written to the field.
    void exited();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isBound() const;
    void loadFromField();
    // Puts the dataset in edit state before the user changes the text; false when it cannot.
    bool beginEdit();
    // The bound field's own rule for typed characters.
    bool fieldAccepts(QChar c) const;
    void checkDocument();
    void writeToField();

    Tdorvelta *m_options;
    QPointer<DataSource> m_dataSource;
    QString m_dataField;
    QList<QMetaObject::Connection> m_links;
    bool m_loading = false;
    bool m_suppressReload = false;
};
