// A statement on a Connection: SQL held as editable text entries, named parameters
// matched without case, execute and forward-only open with fields after the map rules.
#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Connection;

enum class ParamType { Float, Integer, Date, Timestamp, Text };

class Query
{
public:
    explicit Query(Connection *connection = nullptr);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Connection *connection() const { return m_connection; }
    // Closes the query first when it is active.
    void setConnection(Connection *connection);

    // The statement's text entries; callers insert, delete and search them freely.
    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    // Replaces all entries by one.
    void setSql(const QString &text);
    // The entries joined by line breaks: the statement that runs.
    QString text() const { return m_sql.join(QLatin1Char('\n')); }

    // Binds ":name" (any letter case, any number of occurrences) for the next run. A name
    // the statement does not have is a ModuleError. A null `value` binds NULL.
    void setParam(const QString &name, const QVariant &value, ParamType type);
    // Distinct parameter names of the current text, lower-case, in order of first use.
    QStringList paramNames() const;
    void clearParams() { m_values.clear(); }

    // Runs the statement (connecting first when the connection is closed) and returns
    // the rows affected. A text of several statements separated by ";" runs as one
    // unit: when one fails, none of them leaves a change. Errors carry the engine's text.
    qint64 execSql();
    // Runs a query and positions on its first row (eof() when there is none).
    void open();
    void close();
    bool isActive() const;

    // Forward-only cursor; first() runs the statement again unless already on row one.
    void first();
    void next();
    bool eof() const;
    // Hands the current row's values over to `values` and moves on as next() does: for
    // readers that keep every row. Nothing when eof().
    void takeRow(QList<QVariant> &values);
    // The column names and every row from the current one to the end.
    struct Rows
    {
        QStringList fields;
        QList<QVariantList> rows;
    };
    Rows readAll();

    int fieldCount() const;
    QString fieldName(int index) const;
    // Index of a column by name without case; -1 when absent.
    int fieldIndex(const QString &name) const;
    // Type after the map rules.
    QMetaType fieldType(int index) const;
    // Whether the column comes from a table column declared NOT NULL.
    bool fieldRequired(int index) const;
    QVariant value(int index) const;
    // ModuleError "Field 'X' not found" for an unknown name.
    QVariant value(const QString &name) const;

    struct Private;

private:
    friend class Connection;
    void connectionClosing();
    void connectionGone();

    Connection *m_connection = nullptr;
    QStringList m_sql;
    struct Bound {
        QVariant value;
        ParamType type;
    };
    QHash<QString, Bound> m_values;
    std::unique_ptr<Private> m_d;
};
