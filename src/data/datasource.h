// What data-aware controls bind to: a ClientDataSet pointer, its state, and the text of
// its fields, with change signals that never carry exceptions.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "data/clientdataset.h"

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    ClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet *dataSet);
    DataSetState state() const;

    // Text of the named field in the current record; empty without a record.
    QString fieldText(const QString &fieldName) const;
    // Puts the dataset in edit state when browsing, then parses `text` into the field.
    // ModuleError when the text is not valid for the field or there is no record.
    void setFieldText(const QString &fieldName, const QString &text);

Q_SIGNALS:
    void recordChanged();
    void dataChanged();
    void stateChanged();

private:
    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
};
