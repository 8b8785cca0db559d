// Codes the host passes as floating-point numbers (company, destination, order), checked
// before anything uses them.
#pragma once

#include <QString>

class CodeArgument
{
public:
    // What a code names and the range of the column it goes to.
    struct Kind
    {
        const char16_t *label;  // the message's opening, e.g. u"Empresa inválida"
        double max;             // the column's largest value; every code is at least 0
    };
    static const Kind Company;      // NUMBER(4,0)
    static const Kind Destination;  // NUMBER(10,0)
    static const Kind Order;        // NUMBER(10,0); 0 means every order

    // `value` when it is a finite whole number from 0 to `kind.max`; otherwise throws
    // ModuleError naming the value as the host passed it, e.g.
    // "Empresa inválida: 1.5 (use um número inteiro de 0 a 9999)."
    static double checked(double value, const Kind &kind);

    // The shortest text that reads back as `value`: whole numbers in plain digits,
    // others as "1.5", "1e+300", "nan" or "-inf".
    static QString text(double value);
};
