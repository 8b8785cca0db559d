// The report's data for other systems: which columns of the run's parameters, report rows
// and traceability records become which API fields, and of what JSON kind. The one
// definition the JSON and spreadsheet exports share; field names are the columns' names
// in lower camel case.
#pragma once

#include "reports/tdedadosparajson.h"

struct ExportMappings
{
    // The run's selection: columns CODIGO_EMPRESA, DATA, ID_DESTINO_ABATE, SEQUENCIAL_PEDIDO.
    static const TDeDadosParaJSONList &parametros();
    // The page heading, from the first report row.
    static const TDeDadosParaJSONList &cabecalho();
    // A product group's heading, from its first report row.
    static const TDeDadosParaJSONList &produto();
    // One order of a product: one report row.
    static const TDeDadosParaJSONList &pedido();
    // One traceability record of a product.
    static const TDeDadosParaJSONList &registro();
};
