// The report selection a host passes to the windowless exports, checked before anything
// uses it.
#pragma once

#include "reports/shippingselection.h"

// The codes must be whole numbers in their columns' ranges (CodeArgument) and the date a
// "DD/MM/YYYY" text with a year from 1 to 9999 (ShippingDate); otherwise ModuleError,
// checked in that order.
ShippingSelection hostSelection(double company, const char *date, double destination, double order);
