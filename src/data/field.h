// One column of a ClientDataSet: its name, caption, type after the map rules, the
// provider flags that drive update statements, and access to the current record.
#pragma once

#include <QFlags>
#include <QMetaType>
#include <QString>
#include <QVariant>

class ClientDataSet;

enum ProviderFlag {
    pfInUpdate = 1,
    pfInWhere = 2,
    pfInKey = 4,
    pfHidden = 8,
};
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

class Field
{
public:
    Field(ClientDataSet *dataSet, int index, QString name, QMetaType type, bool required);

    ClientDataSet *dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    const QString &name() const { return m_name; }
    QMetaType type() const { return m_type; }
    bool isNumeric() const;

    // Caption for grids; the name until set.
    QString displayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }

    ProviderFlags providerFlags() const { return m_flags; }
    void setProviderFlags(ProviderFlags flags) { m_flags = flags; }
    // A value must be present before the record is posted.
    bool required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }

    // Value in the current record (the edit buffer while editing); null without a record.
    QVariant value() const;
    bool isNull() const;
    // Text as a user sees it: decimal separator and short date format of FormatSettings.
    QString asString() const;
    // Converts to the field's type; only in edit or insert state, else ModuleError.
    void setValue(const QVariant &value);
    // Parses user text (empty → null) into the field's type; ModuleError when invalid.
    void setAsString(const QString &text);

    // Text form of any value of this field's type, as asString() shows it.
    QString textOf(const QVariant &value) const;
    // `value` converted to this field's type; throws ModuleError when it cannot be.
    QVariant convert(const QVariant &value) const;

private:
    ClientDataSet *m_dataSet;
    int m_index;
    QString m_name;
    QString m_displayName;
    QMetaType m_type;
    ProviderFlags m_flags = ProviderFlags(pfInUpdate) | pfInWhere;
    bool m_required = false;
};
