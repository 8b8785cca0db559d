// The "report" command of the host program.
#include "reportcommand.h"

#include "command.h"
#include "hostsession.h"
#include "moduleloader.h"

#include <QDate>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct ReportOptions
{
    QString server, user, company, date, destination, order = u"0"_s, pdf, archive, json, xlsx;
    bool print = false;  // --printer: to a print queue
    QString printer, pages, copies;  // empty printer: the system's default queue
};

[[noreturn]] void usage(const QString &problem)
{
    throw UsageError{problem};
}

// A whole number given on the command line, read as an integer; anything else is a usage
// error, and so is one that the module's floating-point parameters cannot hold exactly
// (beyond 2^53), so that no message ever shows a number the user did not type.
double wholeNumber(const QString &text, const QString &option)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 0)
        usage(option + u" needs a whole number, not \""_s + text + u"\""_s);
    if (value > (1LL << 53))
        usage(option + u": o número \""_s + text + u"\" é grande demais"_s);
    return double(value);
}

ReportOptions parse(const QStringList &args)
{
    ReportOptions o;
    const QList<QPair<QString, QString *>> valued = {
        {u"--server"_s, &o.server}, {u"--user"_s, &o.user},           {u"--company"_s, &o.company},
        {u"--date"_s, &o.date},     {u"--destination"_s, &o.destination}, {u"--order"_s, &o.order},
        {u"--pdf"_s, &o.pdf},       {u"--archive"_s, &o.archive},         {u"--json"_s, &o.json},
        {u"--xlsx"_s, &o.xlsx}};
    for (qsizetype i = 0; i < args.size(); ++i) {
        // --printer takes a queue, or none for the system's default queue.
        if (args.at(i) == u"--printer"_s) {
            o.print = true;
            if (i + 1 < args.size() && !args.at(i + 1).startsWith(u"--"_s))
                o.printer = args.at(++i);
            continue;
        }
        if (args.at(i) == u"--pages"_s || args.at(i) == u"--copies"_s) {
            if (i + 1 >= args.size())
                usage(args.at(i) + u" precisa de um valor"_s);
            (args.at(i) == u"--pages"_s ? o.pages : o.copies) = args.at(i + 1);
            ++i;
            continue;
        }
        QString *target = nullptr;
        for (const auto &[name, field] : valued)
            if (args.at(i) == name)
                target = field;
        if (!target)
            usage(u"unknown option "_s + args.at(i));
        if (i + 1 >= args.size())
            usage(args.at(i) + u" needs a value"_s);
        *target = args.at(++i);
    }
    if (o.server.isEmpty() || o.user.isEmpty() || o.company.isEmpty() || o.date.isEmpty() || o.destination.isEmpty())
        usage(u"--server, --user, --company, --date and --destination are required"_s);
    if (int(!o.pdf.isEmpty()) + int(!o.archive.isEmpty()) + int(!o.json.isEmpty()) + int(!o.xlsx.isEmpty())
            + int(o.print)
        != 1)
        usage(u"informe um só destino: --pdf ARQUIVO, --archive ARQUIVO, --json ARQUIVO, --xlsx ARQUIVO ou --printer [FILA]"_s);
    if (!o.print && (!o.pages.isEmpty() || !o.copies.isEmpty()))
        usage(u"--pages e --copies valem só com --printer"_s);
    if (!QDate::fromString(o.date, u"dd/MM/yyyy"_s).isValid())
        usage(u"--date needs a date as DD/MM/YYYY, not \""_s + o.date + u"\""_s);
    // Each value becomes one line of the connection block; a line break would forge keys.
    if (hasLineBreak(o.server) || hasLineBreak(o.user))
        usage(u"option values may not contain line breaks"_s);
    return o;
}

// What the last run produced, asked before LibExit ends the session: whether its selection
// matched no row. False when the module cannot say.
bool selectionWasEmpty(ModuleLoader &module)
{
    int empty = 0;
    return module.LastReport(&empty, nullptr) == 0 && empty != 0;
}

// The line that says an empty selection gave the designed blank page (or an empty data file),
// naming the selection as it was used.
void printEmptySelection(const ReportOptions &o, double company, double destination, double order,
                         const QString &result)
{
    const QString orderText = order == 0 ? u"todos os pedidos"_s
                                         : u"pedido %1"_s.arg(qlonglong(order));
    const QString line = u"Nenhuma linha do relatório para a empresa %1, data %2, destino %3, %4; %5"_s.arg(
        QString::number(qlonglong(company)), o.date, QString::number(qlonglong(destination)), orderText, result);
    std::printf("%s\n", line.toLocal8Bit().constData());
}

// The report on a print queue through the module's batch print export.
int printReport(const ReportOptions &o, double company, double destination, double order)
{
    const double copies = o.copies.isEmpty() ? 1 : wholeNumber(o.copies, u"--copies"_s);
    if (copies < 1 || copies > 9999)
        usage(u"--copies precisa de um número de 1 a 9999, não \""_s + o.copies + u"\""_s);
    ModuleLoader module;
    if (connectModule(module, o.server, o.user, QString::number(qlonglong(company))) != 0)
        return 1;
    const char *notice = nullptr;
    const int status = module.Ex_RControlePreEmbarqueV2Imprime(
        company, o.date.toLocal8Bit().constData(), destination, order, o.printer.toLocal8Bit().constData(),
        o.pages.toLocal8Bit().constData(), int(copies), &notice);
    // The notice belongs to the module, which LibExit releases.
    const QByteArray said = notice ? QByteArray(notice) : QByteArray();
    const bool empty = status == 0 && selectionWasEmpty(module);
    if (finishModule(module, status) != 0)
        return 1;
    std::printf("%s\n", said.constData());
    if (empty)
        printEmptySelection(o, company, destination, order, u"foi impressa uma página em branco."_s);
    return 0;
}

} // namespace

int runReport(const QStringList &args)
{
    const ReportOptions o = parse(args);
    const double company = wholeNumber(o.company, u"--company"_s);
    const double destination = wholeNumber(o.destination, u"--destination"_s);
    const double order = wholeNumber(o.order, u"--order"_s);
    if (o.print)
        return printReport(o, company, destination, order);
    // The one output option given names the module's device.
    const std::pair<const char *, QString> outputs[] = {
        {"PDF", o.pdf}, {"Archive", o.archive}, {"JSON", o.json}, {"XLSX", o.xlsx}};
    const auto output = *std::find_if(std::begin(outputs), std::end(outputs),
                                      [](const auto &out) { return !out.second.isEmpty(); });
    const char *device = output.first;
    const QString file = QFileInfo(output.second).absoluteFilePath();

    ModuleLoader module;
    if (connectModule(module, o.server, o.user, QString::number(qlonglong(company))) != 0)
        return 1;
    const int status = module.Ex_RControlePreEmbarqueV2Arquivo(
        company, o.date.toLocal8Bit().constData(), destination, order, device,
        file.toLocal8Bit().constData());
    const bool empty = status == 0 && selectionWasEmpty(module);
    if (finishModule(module, status) != 0)
        return 1;
    std::printf("%s written: %s\n", device, file.toLocal8Bit().constData());
    if (empty) {
        const bool pages = !o.pdf.isEmpty() || !o.archive.isEmpty();
        printEmptySelection(o, company, destination, order,
                            pages ? u"foi escrita uma página em branco."_s : u"o arquivo não tem produtos."_s);
    }
    return 0;
}
