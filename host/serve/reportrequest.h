// A report asked for from the page: the selection and the file kind, checked as the host
// program checks its command line before anything reaches the module.
#pragma once

#include <QString>
#include <QUrlQuery>

#include <optional>

struct ReportRequest
{
    double company = 0;
    QString date;  // DD/MM/AAAA
    double destination = 0;
    double order = 0;  // 0: every order
    QString device;  // the module's device: "PDF", "XLSX" or "JSON"

    // The file's extension and its media type.
    QString extension() const;
    QByteArray mediaType() const;

    // Reads the form fields empresa, data, destino, pedido (empty: every order) and
    // formato (pdf, xlsx or json). Returns the request, or sets `problem` to the Portuguese
    // message that says what is wrong and returns nothing.
    static std::optional<ReportRequest> fromForm(const QUrlQuery &form, QString *problem);
};
