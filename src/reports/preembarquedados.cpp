// Reading one run's rows and records into memory.
#include "reports/preembarquedados.h"

#include "data/query.h"
#include "reports/preembarquequeries.h"
#include "reports/sessiontextforms.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Collects every column name first, then copies each remaining row's values in that column order.
// It walks the query from its current position, so rows already passed are not read, and the query
// is left at eof.
PreEmbarqueDados::Rows readRows(Query &q)
{
    PreEmbarqueDados::Rows out;
    for (int i = 0; i < q.fieldCount(); ++i)
        out.fields << q.fieldName(i);
    for (; !q.eof(); q.next()) {
        QVariantList row;
        row.reserve(out.fields.size());
        for (int i = 0; i < out.fields.size(); ++i)
            row.append(q.value(i));
        out.rows.append(std::move(row));
    }
    return out;
}

} // namespace

// Reads the report rows once, then groups their indices by product and reads each product's
// records. Products keep the order in which their key first appears. For example, keys 5, 9, 5
// give two products: 5 with rows 0 and 2, and 9 with row 1.
PreEmbarqueDados PreEmbarqueDados::read(PreEmbarqueQueries &queries, double company, const QDate &date,
                                        double destination, double order)
{
    PreEmbarqueDados d;
    d.emissao = QDateTime::currentDateTime();
    d.parametros.fields = {u"CODIGO_EMPRESA"_s, u"DATA"_s, u"ID_DESTINO_ABATE"_s, u"SEQUENCIAL_PEDIDO"_s};
    // An order of 0 is stored as a null value rather than as 0.
    d.parametros.rows = {{company, date, destination, order == 0 ? QVariant() : QVariant(order)}};
    d.relatorio = readRows(*queries.Q_Relatorio());

    // If there is no SEQUENCIAL_PRODUTO column, the index is -1. QList::value(-1) then returns a
    // null QVariant, so every row falls into one product.
    const int productColumn = int(d.relatorio.fields.indexOf(u"SEQUENCIAL_PRODUTO"_s));
    QHash<QString, qsizetype> index;
    QList<QVariant> keys;
    for (int r = 0; r < d.relatorio.rows.size(); ++r) {
        const QVariant key = d.relatorio.rows.at(r).value(productColumn);
        // Keys are compared by their text, so rows whose product values print the same share one
        // product.
        auto it = index.constFind(key.toString());
        if (it == index.cend()) {
            it = index.insert(key.toString(), d.produtos.size());
            d.produtos.append(Produto{});
            keys.append(key);
        }
        d.produtos[*it].linhas.append(r);
    }
    for (qsizetype p = 0; p < d.produtos.size(); ++p) {
        // openRecords has to run before Q_Registros is read, once per product and in product
        // order, so each product gets its own records.
        queries.openRecords(keys.at(p).toDouble());
        d.produtos[p].registros = readRows(*queries.Q_Registros());
    }
    // This stays empty when the report has no rows. Otherwise the first product's columns stand
    // for all of them.
    if (!d.produtos.isEmpty())
        d.registroFields = d.produtos.first().registros.fields;
    d.registroForms = SessionTextForms::read(*queries.connection());
    return d;
}
