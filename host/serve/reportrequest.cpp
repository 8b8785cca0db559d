// Checking the report form's fields.
#include "reportrequest.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Thrown inside fromForm to carry its message to the one catch there.
struct Invalid
{
    QString message;
};

// An absent field reads as an empty string.
QString field(const QUrlQuery &form, const QString &name)
{
    return form.queryItemValue(name, QUrl::FullyDecoded).trimmed();
}

// A whole number of 0 or more in plain digits that the module's floating-point parameters
// hold exactly, as the host program's options take it.
double wholeNumber(const QString &text, const QString &label)
{
    // One to sixteen digits with no sign, so "-1", "" and "1.5" fail; sixteen digits always fit a
    // qlonglong.
    static const QRegularExpression digits(u"^[0-9]{1,16}$"_s);
    if (!digits.match(text).hasMatch())
        throw Invalid{u"%1 precisa de um número inteiro, não \"%2\""_s.arg(label, text)};
    const qlonglong value = text.toLongLong();
    // Up to 2^53 = 9007199254740992 every whole number is exact in a double; that value itself is
    // still accepted.
    if (value > (1LL << 53))
        throw Invalid{u"%1: o número \"%2\" é grande demais"_s.arg(label, text)};
    return double(value);
}

} // namespace

// For example, "PDF" gives "pdf".
QString ReportRequest::extension() const
{
    return device.toLower();
}

// Any device other than PDF or XLSX gets the JSON media type.
QByteArray ReportRequest::mediaType() const
{
    if (device == u"PDF"_s)
        return "application/pdf";
    if (device == u"XLSX"_s)
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return "application/json";
}

// Checks run in order: required fields, numbers, date, format; only the first failure's message is
// kept, and `problem` may be null.
std::optional<ReportRequest> ReportRequest::fromForm(const QUrlQuery &form, QString *problem)
{
    try {
        ReportRequest r;
        const QString company = field(form, u"empresa"_s);
        const QString destination = field(form, u"destino"_s);
        r.date = field(form, u"data"_s);
        if (company.isEmpty() || destination.isEmpty() || r.date.isEmpty())
            throw Invalid{u"Informe a empresa, a data e o destino."_s};
        r.company = wholeNumber(company, u"A empresa"_s);
        r.destination = wholeNumber(destination, u"O destino"_s);
        const QString order = field(form, u"pedido"_s);
        // The order is optional: empty means 0.
        r.order = order.isEmpty() ? 0 : wholeNumber(order, u"O pedido"_s);
        // Four digits for the year: the plant's dates run from year 1 to 9999.
        static const QRegularExpression dateShape(u"^[0-9]{2}/[0-9]{2}/[0-9]{4}$"_s);
        // The shape check demands two digits for the day and the month, so "1/2/2024" fails even
        // where fromString might parse it.
        const QDate date = QDate::fromString(r.date, u"dd/MM/yyyy"_s);
        if (!dateShape.match(r.date).hasMatch() || !date.isValid() || date.year() < 1)
            throw Invalid{u"A data precisa ser uma data DD/MM/AAAA, não \"%1\""_s.arg(r.date)};
        const QString format = field(form, u"formato"_s).toLower();
        if (format != u"pdf"_s && format != u"xlsx"_s && format != u"json"_s)
            throw Invalid{u"Formato desconhecido: \"%1\" (use PDF, XLSX ou JSON)"_s.arg(format)};
        // Uppercased to "PDF", "XLSX" or "JSON", the exact texts that mediaType compares against.
        r.device = format.toUpper();
        return r;
    } catch (const Invalid &e) {
        if (problem)
            *problem = e.message;
        return std::nullopt;
    }
}
