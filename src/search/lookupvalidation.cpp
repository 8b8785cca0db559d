// Description of a code: from the database for a typed code, from the kept dialog result
// after a pick.
#include "search/lookupvalidation.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/connection.h"
#include "data/decimal.h"
#include "data/dialect.h"
#include "data/field.h"
#include "data/query.h"
#include "data/valuetext.h"
#include "search/columncount.h"
#include "search/searchstatement.h"

#include <QDateTime>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace LookupValidation {

namespace {

int checkedColumn(int position, int count, const QString &setting)
{
    if (position < 1 || position > count)
        throw ModuleError(u"A opção %1 da pesquisa (%2) não é uma coluna do resultado, que tem %3."_s
                              .arg(setting).arg(position).arg(columnCountText(count)));
    return position - 1;
}

// The type a converted code is bound as, so the comparison is the column's own on every
// engine. A code of a column without a declared type stays text.
ParamType bindType(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        bool fits = d.rescaled(0) == d;
        if (fits)
            d.toInt64(&fits);
        return fits ? ParamType::Integer : ParamType::Float;
    }
    switch (value.metaType().id()) {
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return ParamType::Integer;
    case QMetaType::Double:
        return ParamType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ParamType::Timestamp;
    default:
        return ParamType::Text;
    }
}

} // namespace

QString wrapped(const QString &sql)
{
    return u"SELECT * FROM (\n"_s + sql + u"\n)"_s;
}

std::optional<QString> findDescription(Connection &connection, const QString &sql, int result,
                                       int resultDesc, const QString &typedText)
{
    const QString statement = wrapped(sql);
    Query query(&connection);
    query.setSql(statement + u' ' + Dialect::statement(connection, u"search/lookup_no_rows").trimmed());
    query.open();
    const int codeColumn = checkedColumn(result, query.fieldCount(), u"Result"_s);
    const int descColumn = checkedColumn(resultDesc, query.fieldCount(), u"ResultDesc"_s);
    const QString codeName = query.fieldName(codeColumn);
    const QMetaType codeType = query.fieldType(codeColumn);
    query.close();

    // The typed text as a value of the code column's type; a text that is none can match
    // no row.
    QVariant code = typedText;
    if (codeType.isValid()) {
        try {
            code = Field(nullptr, codeColumn, codeName, codeType, false).convert(typedText);
        } catch (const ModuleError &) {
            return std::nullopt;
        }
    }

    query.setSql(statement + u"WHERE "_s + SearchStatement::quoteIdentifier(codeName)
                 + u" = :campo"_s);
    query.setParam(u"campo"_s, code, bindType(code));
    query.open();
    if (query.eof())
        return std::nullopt;
    return valueText(query.value(descColumn));
}

std::optional<QString> describeFromResult(ClientDataSet &dataSet, int result, int resultDesc,
                                          const QVariant &code)
{
    const auto closeAfter = qScopeGuard([&dataSet] { dataSet.close(); });
    dataSet.open();
    const Field *codeField = dataSet.field(checkedColumn(result, dataSet.fieldCount(), u"Result"_s));
    const int descColumn = checkedColumn(resultDesc, dataSet.fieldCount(), u"ResultDesc"_s);
    dataSet.setIndexFieldNames(codeField->name());
    if (!dataSet.locate(codeField->name(), code, true))
        return std::nullopt;
    return dataSet.field(descColumn)->asString();
}

} // namespace LookupValidation
