// Options of the document-number edit: number-only typing, the kind of document
// held and whether it is checked on exit; plus the CPF and CNPJ check-digit tests.
#pragma once

#include <QObject>
#include <QString>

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
