// Lookup combo box over a ClientDataSet.
#include "framework/tdblookupcombobox.h"

#include "data/clientdataset.h"
#include "data/field.h"

namespace {
// Keys come as exact decimals, integers or doubles depending on the engine.
bool sameKey(const QVariant &a, const QVariant &b)
{
    // A null key never matches, so a null held key shows no row.
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    // Anything both convert to a number is compared as a number: 5, 5.0 and "5" match; other
    // values are compared as text.
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}
}

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // While the list is filled or the key is shown no key is taken; index -1 from clearing the
        // list keeps the held key.
        if (m_loading || index < 0)
            return;
        m_key = itemData(index);
        Q_EMIT keyValueChanged();
    });
}

void TDBLookupComboBox::setListSource(ClientDataSet *list, const QString &keyField, const QString &listField)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (m_list)
        connect(m_list, &ClientDataSet::dataSetChanged, this, &TDBLookupComboBox::reloadList);
    reloadList();
}

void TDBLookupComboBox::setKeyValue(const QVariant &key)
{
    m_key = key;
    showKey();
    Q_EMIT keyValueChanged();
}

void TDBLookupComboBox::reloadList()
{
    m_loading = true;
    clear();
    // A closed or missing list, or a field it lacks, leaves the box empty; the held key stays and
    // shows no text.
    if (m_list && m_list->isOpen()) {
        const Field *key = m_list->findField(m_keyField);
        const Field *shown = m_list->findField(m_listField);
        if (key && shown) {
            // Field positions give the columns that valueAt reads for each row.
            const int k = int(m_list->fields().indexOf(const_cast<Field *>(key)));
            const int s = int(m_list->fields().indexOf(const_cast<Field *>(shown)));
            for (qsizetype row = 0; row < m_list->recordCount(); ++row)
                addItem(m_list->valueAt(row, s).toString(), m_list->valueAt(row, k));
        }
    }
    m_loading = false;
    showKey();
}

void TDBLookupComboBox::showKey()
{
    int found = -1;
    // With repeated keys the first matching row is shown.
    for (int i = 0; i < count() && found < 0; ++i)
        if (sameKey(itemData(i), m_key))
            found = i;
    // m_loading stops the currentIndexChanged handler, so showing the key neither replaces it nor
    // emits keyValueChanged.
    m_loading = true;
    setCurrentIndex(found);
    m_loading = false;
}
