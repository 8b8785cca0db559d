// The "report" command of the host program.
#include "reportcommand.h"

#include "command.h"
#include "codeoption.h"
#include "commandline.h"
#include "hostsession.h"
#include "moduleloader.h"
#include "terminalprogress.h"

#include <QDate>
#include <QFileInfo>
#include <QPageRanges>
#include <QRegularExpression>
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

// A date as the plant's database holds it: DD/MM/AAAA with a year from 1 to 9999.
bool isShippingDate(const QString &text)
{
    static const QRegularExpression form(u"^[0-9]{2}/[0-9]{2}/[0-9]{4}$"_s);
    return form.match(text).hasMatch() && QDate::fromString(text, u"dd/MM/yyyy"_s).isValid();
}

// --printer takes a queue or none (the system's default queue); the parser knows only
// options that always take a value, so a bare --printer becomes "--printer=".
QStringList withPrinterValue(const QStringList &args)
{
    QStringList out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) != u"--printer"_s) {
            out << args.at(i);
        } else if (i + 1 < args.size() && !args.at(i + 1).startsWith(u"--"_s)) {
            out << u"--printer="_s + args.at(++i);
        } else {
            out << u"--printer="_s;
        }
    }
    return out;
}

ReportOptions parse(const QStringList &args)
{
    ReportOptions o;
    QString printer;
    CommandLine::read(
        u"report"_s, withPrinterValue(args),
        {{u"server"_s, u"S"_s, u"banco da planta: identificador Oracle ou sqlite:CAMINHO"_s, &o.server},
         {u"user"_s, u"U"_s, u"usuário do banco"_s, &o.user},
         {u"company"_s, u"N"_s, u"código da empresa"_s, &o.company},
         {u"date"_s, u"DD/MM/AAAA"_s, u"data de expedição"_s, &o.date},
         {u"destination"_s, u"ID"_s, u"código do destino de abate"_s, &o.destination},
         {u"order"_s, u"N"_s, u"um só pedido (0, o padrão: todos os pedidos)"_s, &o.order},
         {u"pdf"_s, u"ARQUIVO"_s, u"grava o relatório em PDF"_s, &o.pdf},
         {u"archive"_s, u"ARQUIVO"_s, u"grava o arquivo de relatório, que 'preembarque view' abre"_s, &o.archive},
         {u"json"_s, u"ARQUIVO"_s, u"grava os dados do relatório em JSON"_s, &o.json},
         {u"xlsx"_s, u"ARQUIVO"_s, u"grava os dados do relatório numa planilha XLSX"_s, &o.xlsx},
         {u"printer"_s, u"[FILA]"_s, u"imprime na fila (sem FILA: a fila padrão do sistema)"_s, &printer},
         {u"pages"_s, u"LISTA"_s, u"com --printer: as páginas a imprimir, como 1-3,5"_s, &o.pages},
         {u"copies"_s, u"N"_s, u"com --printer: o número de cópias (1 a 9999)"_s, &o.copies}});
    o.print = args.contains(u"--printer"_s) || std::any_of(args.begin(), args.end(), [](const QString &a) {
                  return a.startsWith(u"--printer="_s);
              });
    o.printer = printer;
    if (o.server.isEmpty() || o.user.isEmpty() || o.company.isEmpty() || o.date.isEmpty() || o.destination.isEmpty())
        usage(u"--server, --user, --company, --date e --destination são obrigatórios"_s);
    if (int(!o.pdf.isEmpty()) + int(!o.archive.isEmpty()) + int(!o.json.isEmpty()) + int(!o.xlsx.isEmpty())
            + int(o.print)
        != 1)
        usage(u"informe um só destino: --pdf ARQUIVO, --archive ARQUIVO, --json ARQUIVO, --xlsx ARQUIVO ou --printer [FILA]"_s);
    if (!o.print && (!o.pages.isEmpty() || !o.copies.isEmpty()))
        usage(u"--pages e --copies valem só com --printer"_s);
    if (!isShippingDate(o.date))
        usage(u"--date precisa de uma data DD/MM/AAAA, não \""_s + o.date + u"\""_s);
    // The module would find a bad list only after the statements and the print server.
    if (!o.pages.trimmed().isEmpty() && QPageRanges::fromString(o.pages).isEmpty())
        usage(u"--pages precisa de uma lista de páginas como 1-3,5 (números a partir de 1, cada intervalo do "
              u"menor ao maior), não \""_s
              + o.pages + u"\""_s);
    // Each value becomes one line of the connection block; a line break would forge keys.
    if (hasLineBreak(o.server) || hasLineBreak(o.user))
        usage(u"os valores de --server e --user não podem conter quebras de linha"_s);
    return o;
}

// What the last run produced, asked before LibExit ends the session: whether its selection
// matched no row (false when the module cannot say), and the pages laid out.
struct RunResult
{
    bool empty = false;
    int pages = 0;
    int cutTexts = 0;  // texts a workbook's cells could not hold whole
};

RunResult lastRun(ModuleLoader &module)
{
    int empty = 0;
    int pages = 0;
    int cut = 0;
    if (module.LastReport(&empty, &pages) != 0)
        return {};
    if (module.LastReportCut(&cut) != 0)
        cut = 0;
    return {empty != 0, pages, cut};
}

void printLine(FILE *to, const QString &line)
{
    std::fprintf(to, "%s\n", line.toLocal8Bit().constData());
}

// The line that says an empty selection gave the designed blank page (or an empty data file),
// naming the selection as it was used.
void printEmptySelection(FILE *to, const ReportOptions &o, double company, double destination, double order,
                         const QString &result)
{
    const QString orderText = order == 0 ? u"todos os pedidos"_s
                                         : u"pedido %1"_s.arg(qlonglong(order));
    printLine(to, u"Nenhuma linha do relatório para a empresa %1, data %2, destino %3, %4; %5"_s.arg(
                      QString::number(qlonglong(company)), o.date, QString::number(qlonglong(destination)),
                      orderText, result));
}

// The line that says texts were cut to a spreadsheet cell's limit.
void printCutTexts(FILE *to, int count)
{
    printLine(to, count == 1 ? u"Um texto com mais de 32.767 caracteres (o limite de uma célula) foi gravado "
                               u"cortado no limite e termina com \"…\"."_s
                             : u"%1 textos com mais de 32.767 caracteres (o limite de uma célula) foram gravados "
                               u"cortados no limite e terminam com \"…\"."_s.arg(count));
}

// The report on a print queue through the module's batch print export.
int printReport(const ReportOptions &o, double company, double destination, double order)
{
    const double copies = o.copies.isEmpty() ? 1 : codeOption(o.copies, u"--copies"_s);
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
    const bool empty = status == 0 && lastRun(module).empty;
    if (finishModule(module, status) != 0)
        return 1;
    std::printf("%s\n", said.constData());
    if (empty)
        printEmptySelection(stdout, o, company, destination, order, u"foi impressa uma página em branco."_s);
    return 0;
}

} // namespace

int runReport(const QStringList &args)
{
    const ReportOptions o = parse(args);
    const double company = codeOption(o.company, u"--company"_s);
    const double destination = codeOption(o.destination, u"--destination"_s);
    const double order = codeOption(o.order, u"--order"_s);
    if (o.print)
        return printReport(o, company, destination, order);
    // The one output option given names the module's device.
    struct Output
    {
        const char *device;
        QString file;
        QString written;  // what the program says once the file is there
    };
    const Output outputs[] = {{"PDF", o.pdf, u"PDF gravado"_s},
                              {"Archive", o.archive, u"Arquivo de relatório gravado"_s},
                              {"JSON", o.json, u"JSON gravado"_s},
                              {"XLSX", o.xlsx, u"Planilha XLSX gravada"_s}};
    const Output output = *std::find_if(std::begin(outputs), std::end(outputs),
                                        [](const Output &out) { return !out.file.isEmpty(); });
    const char *device = output.device;
    // "-" is standard output, which then carries the file alone: what the program says goes
    // to standard error.
    const bool toStandardOutput = output.file == u"-"_s;
    const QString file = toStandardOutput ? output.file : QFileInfo(output.file).absoluteFilePath();
    FILE *said = toStandardOutput ? stderr : stdout;

    ModuleLoader module;
    if (connectModule(module, o.server, o.user, QString::number(qlonglong(company))) != 0)
        return 1;
    TerminalProgress progress(module);
    const int status = module.Ex_RControlePreEmbarqueV2Arquivo(
        company, o.date.toLocal8Bit().constData(), destination, order, device,
        file.toLocal8Bit().constData());
    const RunResult run = status == 0 ? lastRun(module) : RunResult{};
    progress.stop();
    if (finishModule(module, status) != 0)
        return 1;
    progress.finish(run.pages, file);
    printLine(said, toStandardOutput ? QString(output.written + u" na saída padrão."_s)
                                     : QString(output.written + u": "_s + file));
    if (run.empty) {
        const bool pages = !o.pdf.isEmpty() || !o.archive.isEmpty();
        printEmptySelection(said, o, company, destination, order,
                            pages ? u"foi escrita uma página em branco."_s : u"o arquivo não tem produtos."_s);
    }
    if (run.cutTexts > 0)
        printCutTexts(said, run.cutTexts);
    return 0;
}
