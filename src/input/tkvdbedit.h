// Data-aware edit box for Brazilian document numbers: shows and edits one field of a
// data source, optionally restricts typing to a number, and checks a CPF or CNPJ
// when the focus leaves.
#pragma once

#include "input/tdorvelta.h"

#include <QLineEdit>
#include <QPointer>

#include "data/datasource.h"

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
