// The data of one report run, read once for the exports that carry no drawing: the
// selection, the report rows, and each product's traceability records.
#pragma once

#include "data/query.h"
#include "reports/jsonrowmapper.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>

class ReportQueries;
struct ShippingSelection;

class ReportData
{
public:
    using Rows = Query::Rows;
    struct Produto
    {
        QList<int> linhas;  // indices into relatorio.rows, in report order
        Rows registros;
    };

    // Call after refillKeySets() and openReportRows() of `queries` for the same selection:
    // reads the report rows to their end, then the records of each product in turn (order
    // 0 means every order). Database errors propagate with their message.
    static ReportData read(ReportQueries &queries, const ShippingSelection &selection);

    Rows parametros;            // one row: CODIGO_EMPRESA, DATA, ID_DESTINO_ABATE, SEQUENCIAL_PEDIDO
    Rows relatorio;             // the report rows
    QList<Produto> produtos;    // in the order of their first report row
    QStringList registroFields; // the record columns; empty when there was no product
    JsonRowMapper::TextForms registroForms;  // how the records' texts write numbers and dates
    QDateTime emissao;          // when the data was read
};
