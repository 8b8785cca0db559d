// The call parameters of the multi-select search dialog; a default-constructed record
// holds the values every call starts from.
#pragma once

#include "search/searchstatement.h"

#include <QString>
#include <QVariant>

struct TParametrosPesquisa
{
    // The query whose rows are offered. In multi-select mode its first column is the
    // selection column SEL (0 or 1); an active-flag column, when there is one, comes last.
    QString Sql;
    // 1-based column to return. Carried for callers; the dialog's own 0-based ResultField
    // chooses the column.
    QVariant ResultField = 1;
    // 1-based entry of the search-column list to preselect, counted after the active-flag
    // and selection columns are left out of it.
    QVariant DefaultField = 2;
    // 1-based operator to preselect (1 "Iniciado" ... 9 "<>"); 3 is "Contendo".
    QVariant DefaultOperator = 3;
    // Name of the active-flag column, upper case; empty for none.
    QString nomeCampoAtivo;
    // Carried for callers; the dialog always offers the search controls.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};
