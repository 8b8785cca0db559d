// The data a report walks through: a cursor over rows with named fields. Event handlers
// may reopen the underlying data; the engine reads values again after every handler.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class ReportPipeline
{
public:
    virtual ~ReportPipeline();

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Value of a field of the current row; null past the end.
    virtual QVariant value(const QString &field) const = 0;
    virtual QStringList fieldNames() const = 0;
    // Moves to the row `index` (0-based) counted from first(); eof() when there are fewer.
    virtual void seek(int index);
};
