// Statements on Oracle through Qt's QOCI driver; numbers arrive as text (high precision)
// and go through the same map rules as the embedded engine, from the driver's
// precision and scale.
#include "data/querybackend.h"

#include "common/moduleerror.h"
#include "data/connection.h"
#include "data/decimal.h"
#include "data/sqlerror.h"
#include "data/sqltext.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Turns a bound value into a QVariant of the C++ type its ParamType names. A null becomes a typed
// null of that type, so the driver binds NULL with a known type. If any conversion fails,
// ModuleError is thrown, naming the parameter and the value.
QVariant oracleValue(const QString &name, const BoundParam &p)
{
    const QVariant &v = p.value;
    const bool isDecimal = v.metaType() == QMetaType::fromType<Decimal>();
    bool ok = true;
    QVariant out;
    switch (p.type) {
    case ParamType::Float:
        if (v.isNull())
            return QVariant(QMetaType::fromType<double>());
        out = isDecimal ? v.value<Decimal>().toDouble() : v.toDouble(&ok);
        break;
    case ParamType::Integer:
        if (v.isNull())
            return QVariant(QMetaType::fromType<qint64>());
        // A text such as "abc" bound as Integer fails toLongLong, which clears `ok` and raises the
        // error below.
        out = isDecimal ? v.value<Decimal>().toInt64(&ok) : v.toLongLong(&ok);
        break;
    case ParamType::Date:
    case ParamType::Timestamp: {
        if (v.isNull())
            return QVariant(QMetaType::fromType<QDateTime>());
        // A QDate becomes midnight of that day. A Date parameter also drops any time of day, so a
        // timestamp at 14:30 is sent as 00:00 of the same date. An invalid date-time, such as
        // unparsable text, is an error.
        QDateTime dt = v.metaType() == QMetaType::fromType<QDate>()
                           ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (p.type == ParamType::Date)
            dt.setTime(QTime(0, 0));
        ok = dt.isValid();
        out = dt;
        break;
    }
    case ParamType::Text:
        if (v.isNull())
            return QVariant(QMetaType::fromType<QString>());
        out = isDecimal ? v.value<Decimal>().toString() : v.toString();
        break;
    }
    if (!ok)
        throw ModuleError(u"Parâmetro '%1': '%2' não é um valor válido para o seu tipo"_s.arg(
            name, v.toString()));
    return out;
}

// Maps a driver field to the column types of the map rules. Every numeric driver type goes through
// TypeMap::forNumber. Both dates and date-times become Timestamp, raw bytes become Blob, and
// everything else is Text.
ColumnType columnType(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // QOCI reports precision as length and scale as precision; a NUMBER without
        // precision comes as 0 digits with a negative scale.
        return TypeMap::forNumber(f.length(), f.precision(), f.length() <= 0);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return {ColumnType::Timestamp, -1};
    case QMetaType::QByteArray:
        return {ColumnType::Blob, -1};
    default:
        return {ColumnType::Text, -1};
    }
}

class OracleBackend final : public QueryBackend
{
public:
    explicit OracleBackend(QSqlDatabase db) : m_db(std::move(db)) {}

    qint64 exec(const QString &sql, const BoundParams &params) override
    {
        QSqlQuery q(m_db);
        prepare(q, sql, params);
        if (!q.exec())
            throw sqlError(q.lastError());
        // numRowsAffected() gives -1 when the count is unknown; that case is reported as 0.
        return qMax(0, q.numRowsAffected());
    }

    QList<QueryColumn> open(const QString &sql, const BoundParams &params) override
    {
        // Replaces any earlier cursor with a fresh query on the same database.
        m_query.emplace(m_db);
        prepare(*m_query, sql, params);
        if (!m_query->exec())
            throw sqlError(m_query->lastError());
        const QSqlRecord rec = m_query->record();
        QList<QueryColumn> columns;
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            QueryColumn c;
            c.name = f.name();
            c.type = columnType(f);
            c.metaType = c.type.metaType();
            c.required = f.requiredStatus() == QSqlField::Required;
            columns.append(c);
        }
        return columns;
    }

    bool step(QList<QueryColumn> &columns, QList<QVariant> &row) override
    {
        // next() returns false both at the end and on an error; lastError() tells them apart.
        // Without a cursor, before open or after close, there are no rows.
        if (!m_query || !m_query->next()) {
            if (m_query && m_query->lastError().isValid())
                throw sqlError(m_query->lastError());
            return false;
        }
        row.resize(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = m_query->value(i);
            const QueryColumn &c = columns[i];
            // A null becomes a typed null of the column's type. Numbers arrive as text under the
            // HighPrecision policy and are parsed by TypeMap::fromText; the column name is passed
            // along, presumably for its error messages.
            if (v.isNull())
                row[i] = QVariant(c.metaType);
            else if (c.type.kind == ColumnType::Timestamp)
                row[i] = v.toDateTime();
            else if (c.type.kind == ColumnType::Text || c.type.kind == ColumnType::Blob)
                row[i] = v;
            else
                row[i] = TypeMap::fromText(v.toString(), c.type, c.name);
        }
        return true;
    }

    void close() override { m_query.reset(); }

private:
    void prepare(QSqlQuery &q, const QString &sql, const BoundParams &params)
    {
        // HighPrecision makes the driver return numbers as strings instead of doubles, so no
        // digits are lost before the map rules apply.
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.prepare(sql))
            throw sqlError(q.lastError());
        // Parameter names are read from the statement text itself. Each distinct name is bound
        // once as ":name", and a name with no value is an error.
        const QStringList names = SqlText::parse(sql).names;
        for (const QString &name : names) {
            const auto it = params.constFind(name);
            if (it == params.cend())
                throw ModuleError(u"Nenhum valor para o parâmetro '%1'"_s.arg(name));
            q.bindValue(QLatin1Char(':') + name, oracleValue(name, *it));
        }
    }

    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_query;
};

} // namespace

// The caller owns the returned backend; Query holds it in a unique_ptr.
QueryBackend *createOracleBackend(Connection &connection)
{
    return new OracleBackend(connection.sqlDatabase());
}
