// Checking a host's report selection.
#include "module/hostselection.h"

#include "module/codeargument.h"
#include "module/shippingdate.h"

ShippingSelection hostSelection(double company, const char *date, double destination, double order)
{
    ShippingSelection selection;
    // Codes are checked before the date, so with company -7 and a malformed date the company's
    // error is thrown; once one check fails, no later field is read.
    selection.company = CodeArgument::checked(company, CodeArgument::Company);
    selection.destination = CodeArgument::checked(destination, CodeArgument::Destination);
    selection.order = CodeArgument::checked(order, CodeArgument::Order);
    selection.date = ShippingDate::fromHost(date);
    return selection;
}
