// What one run of the pre-shipment control report covers: a company, a shipping date, an
// export destination and an order. Built and checked once where it enters (the C
// interface's exports, the report form) and passed whole to the run, its statements and
// its data.
#pragma once

#include <QDate>

struct ShippingSelection
{
    double company = 0;      // CODIGO_EMPRESA
    QDate date;              // the shipping day
    double destination = 0;  // ID_DESTINO_ABATE
    double order = 0;        // SEQUENCIAL_PEDIDO; 0 means every order

    bool everyOrder() const { return order == 0; }
};
