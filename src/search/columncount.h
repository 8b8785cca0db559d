// A column count as a sentence says it: "1 coluna", "3 colunas".
#pragma once

#include <QString>

inline QString columnCountText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 coluna") : QStringLiteral("%1 colunas").arg(count);
}
