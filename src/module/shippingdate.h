// The shipping date a host passes as text, checked before anything uses it.
#pragma once

#include <QDate>

namespace ShippingDate {

// `text` ("DD/MM/YYYY", in the locale's 8-bit encoding; NULL reads as "") as a date with a
// year from 1 to 9999, the range of the plant database's dates; throws ModuleError
// otherwise, e.g. "Data de expedição inválida: \"12/03/-2024\" (use DD/MM/AAAA)."
QDate fromHost(const char *text);

} // namespace ShippingDate
