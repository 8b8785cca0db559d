// Shipping dates from the host.
#include "module/shippingdate.h"

#include "common/moduleerror.h"

#include <QRegularExpression>
#include <QString>

using namespace Qt::StringLiterals;

QDate ShippingDate::fromHost(const char *text)
{
    const QString dateText = QString::fromLocal8Bit(text ? text : "");
    // Qt's "yyyy" also reads a sign and more digits ("-2024"), which no DATE column holds.
    static const QRegularExpression form(u"^[0-9]{2}/[0-9]{2}/[0-9]{4}$"_s);
    const QDate date = form.match(dateText).hasMatch() ? QDate::fromString(dateText, u"dd/MM/yyyy"_s) : QDate();
    if (!date.isValid())
        throw ModuleError(u"Data de expedição inválida: \"%1\" (use DD/MM/AAAA)."_s.arg(dateText));
    return date;
}
