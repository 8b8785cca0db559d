// Reading one run's rows and records into memory.
#include "reports/reportdata.h"

#include "data/query.h"
#include "reports/reportqueries.h"
#include "reports/sessiontextforms.h"
#include "reports/shippingselection.h"

#include <QHash>

using namespace Qt::StringLiterals;

// Rows with the same product key text form one product, in order of first appearance. For example,
// rows whose products are 5, 9, 5 give two products: product 5 with rows 0 and 2, then product 9
// with row 1.
ReportData ReportData::read(ReportQueries &queries, const ShippingSelection &selection)
{
    ReportData d;
    d.emissao = QDateTime::currentDateTime();
    d.parametros.fields = {u"CODIGO_EMPRESA"_s, u"DATA"_s, u"ID_DESTINO_ABATE"_s, u"SEQUENCIAL_PEDIDO"_s};
    // When the selection covers every order, this column holds a null value instead of an order
    // number.
    d.parametros.rows = {{selection.company, selection.date, selection.destination,
                          selection.everyOrder() ? QVariant() : QVariant(selection.order)}};
    d.relatorio = queries.Q_Relatorio()->readAll();

    const int productColumn = int(d.relatorio.fields.indexOf(u"SEQUENCIAL_PRODUTO"_s));
    QHash<QString, qsizetype> index;
    QList<QVariant> keys;
    for (int r = 0; r < d.relatorio.rows.size(); ++r) {
        const QVariant key = d.relatorio.rows.at(r).value(productColumn);
        auto it = index.constFind(key.toString());
        if (it == index.cend()) {
            it = index.insert(key.toString(), d.produtos.size());
            d.produtos.append(Produto{});
            keys.append(key);
        }
        d.produtos[*it].linhas.append(r);
    }
    // Records are read only after every report row has been read, with one reopen of Q_Registros
    // per product. keys[p] pairs with produtos[p].
    for (qsizetype p = 0; p < d.produtos.size(); ++p) {
        queries.openRecords(keys.at(p).toDouble());
        d.produtos[p].registros = queries.Q_Registros()->readAll();
    }
    if (!d.produtos.isEmpty())
        d.registroFields = d.produtos.first().registros.fields;
    d.registroForms = SessionTextForms::read(*queries.connection());
    return d;
}
