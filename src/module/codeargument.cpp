// Checking codes at the C interface: a NaN, an infinity, a fraction or a value beyond the
// column would otherwise reach SQL as NULL, as an arbitrary whole number, or as nothing.
#include "module/codeargument.h"

#include "common/moduleerror.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

const CodeArgument::Kind CodeArgument::Company{u"Empresa inválida", 9999};
const CodeArgument::Kind CodeArgument::Destination{u"Destino inválido", 9999999999.0};
const CodeArgument::Kind CodeArgument::Order{u"Pedido inválido", 9999999999.0};

double CodeArgument::checked(double value, const Kind &kind)
{
    if (value >= 0 && value <= kind.max && std::trunc(value) == value)
        return value;
    throw ModuleError(u"%1: %2 (use um número inteiro de 0 a %3)."_s.arg(
        QString::fromUtf16(kind.label), text(value), text(kind.max)));
}

QString CodeArgument::text(double value)
{
    // Below 2^53 a whole number is exact, and shown as the digits a person types.
    if (std::fabs(value) < 9007199254740992.0 && std::trunc(value) == value)
        return QString::number(qint64(value));
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
