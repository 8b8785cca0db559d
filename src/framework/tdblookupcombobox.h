// A lookup combo box over a list dataset: shows one field of each row and holds the key
// field's value of the chosen row. A key that is not in the list is held with no text.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class ClientDataSet;

class TDBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);

    // The rows come from `list` (not owned) in its order; reloaded when it changes.
    void setListSource(ClientDataSet *list, const QString &keyField, const QString &listField);
    QString KeyField() const { return m_keyField; }
    QString ListField() const { return m_listField; }

    // The held key; null while nothing has been chosen.
    QVariant KeyValue() const { return m_key; }
    // Holds `key` and shows its row, or no text when no row has it.
    void setKeyValue(const QVariant &key);

Q_SIGNALS:
    void keyValueChanged();

private:
    void reloadList();
    void showKey();

    QPointer<ClientDataSet> m_list;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_loading = false;
};
