// The host program's command lines, run by its own commands against a stand-in for the
// module that records what the commands hand it: the input is the words after the
// program's name, separated by zero bytes (no argument can hold one), the first naming
// the command. Whatever the words, a command refuses them with a usage error or a clear
// message, or calls the module with a connection block of exactly its own keys, whole
// numbers for the codes (the company in the block and in the call being the same), a
// date the plant's database can hold, and a page list that reads as one.
#include "command.h"
#include "commandline.h"
#include "moduleloader.h"

#include "common/moduleerror.h"
#include "module/codeargument.h"
#include "module/hostblock.h"
#include "reportengine/pageselection.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const char *const Password = "senha-de-teste";

// What the commands handed the module during one run.
struct Calls
{
    std::optional<QByteArray> block;
    struct Report
    {
        double company = 0, destination = 0, order = 0;
        QByteArray date;
        std::optional<QByteArray> pages;  // only when printing
        int copies = 0;
    };
    std::optional<Report> report;
};

Calls calls;

int dbSync(void *, void *, const char *block)
{
    calls.block = QByteArray(block ? block : "");
    return 0;
}

int setEmpresa(double)
{
    return 0;
}

int showWindow(void *, unsigned char)
{
    return 0;
}

int libExit()
{
    return 0;
}

const char *lastError()
{
    return "";
}

int writeReport(double company, const char *date, double destination, double order, const char *, const char *)
{
    calls.report = Calls::Report{company, destination, order, QByteArray(date), std::nullopt, 0};
    return 0;
}

int printReport(double company, const char *date, double destination, double order, const char *,
                const char *pages, int copies, const char **notice)
{
    calls.report = Calls::Report{company, destination, order, QByteArray(date), QByteArray(pages), copies};
    *notice = "";
    return 0;
}

int viewArchive(const char *)
{
    return 0;
}

int search(const char *, int, int, int, int, const char *, const char **value)
{
    *value = nullptr;
    return 0;
}

int searchMulti(const char *, int, int, int, const char *, unsigned char, const char *const **values, int *count)
{
    *values = nullptr;
    *count = 0;
    return 0;
}

int lookup(const char *, int, int, int, const char **code, const char **description)
{
    *code = "";
    *description = "";
    return 0;
}

int lastReport(int *empty, int *pages)
{
    *empty = 0;
    *pages = 1;
    return 0;
}

int setProgress(PreEmbarqueProgressFn, void *)
{
    return 0;
}

// The block is exactly "KEY=value" lines ended by CR LF, in the host's order, and reads
// back through the module's own reader as those values.
void checkBlock(const QByteArray &block)
{
    const QString text = QString::fromLocal8Bit(block);
    require(text.endsWith(u"\r\n"_s));
    const QStringList lines = text.chopped(2).split(u"\r\n"_s);
    const QStringList keys{HostBlock::ServerName, HostBlock::UserName, HostBlock::Password, HostBlock::DefaultCompany};
    require(lines.size() == 3 || lines.size() == 4);
    const HostBlock parsed = HostBlock::fromLocal8Bit(block.constData());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        require(!line.contains(u'\r') && !line.contains(u'\n'));
        require(line.startsWith(keys.at(i) + u'='));
        require(parsed.value(keys.at(i)) == line.mid(keys.at(i).size() + 1));
    }
    require(parsed.value(HostBlock::Password) == QString::fromLocal8Bit(Password));
}

// A code as the module checks it: taken, or refused with its message.
void checkCode(double value, const CodeArgument::Kind &kind)
{
    require(std::isfinite(value) && value >= 0 && value <= 9007199254740992.0 && std::trunc(value) == value);
    try {
        require(CodeArgument::checked(value, kind) == value);
    } catch (const ModuleError &) {
        // Beyond the column: the module's clear message.
    }
}

void checkReport(const Calls::Report &report, const std::optional<QByteArray> &block)
{
    checkCode(report.company, CodeArgument::Company);
    checkCode(report.destination, CodeArgument::Destination);
    checkCode(report.order, CodeArgument::Order);
    // The session's company is the report's.
    require(block && HostBlock::fromLocal8Bit(block->constData()).value(HostBlock::DefaultCompany)
                         == CodeArgument::text(report.company));
    // The module reads the date as the host wrote it; the plant's dates run from year 1 to 9999.
    const QDate date = QDate::fromString(QString::fromLocal8Bit(report.date), u"dd/MM/yyyy"_s);
    require(date.isValid() && date.year() >= 1 && date.year() <= 9999);
    if (report.pages) {
        try {
            (void)PageSelection::parse(QString::fromLocal8Bit(*report.pages));
        } catch (const ModuleError &) {
            // A page list that is no page list is the command line's to refuse.
            __builtin_trap();
        }
        require(report.copies >= 1 && report.copies <= 9999);
    }
}

// Commands that write files of their own (demo-db) or wait for windows (show --non-modal)
// are left out.
bool runnable(const QString &command, const QStringList &args)
{
    if (command == u"demo-db")
        return false;
    if (command == u"show")
        return std::none_of(args.begin(), args.end(), [](const QString &a) { return a.contains(u"non-modal"_s); });
    return true;
}

} // namespace

// The stand-in module: every export resolved, each recording its call.
ModuleLoader::~ModuleLoader() = default;

QString ModuleLoader::defaultPath()
{
    return u"fuzz"_s;
}

bool ModuleLoader::load(const QString &)
{
    m_handle = nullptr;  // no library behind it
    DBSyncXE = dbSync;
    SetEmpresa = setEmpresa;
    Ex_F_RControlePreEmbarqueV2 = showWindow;
    LibExit = libExit;
    LastError = ::lastError;
    Ex_RControlePreEmbarqueV2Arquivo = writeReport;
    Ex_RControlePreEmbarqueV2Imprime = printReport;
    Ex_RControlePreEmbarqueV2Visualiza = viewArchive;
    Ex_PesquisaGlobal7 = search;
    Ex_PesquisaGlobal7Report = searchMulti;
    Ex_PesquisaKv = lookup;
    LastReport = lastReport;
    SetProgress = setProgress;
    return true;
}

QString ModuleLoader::lastError() const
{
    return QString::fromLocal8Bit(LastError());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Help texts and results go to standard output; libFuzzer speaks on standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    setenv("PREEMBARQUE_PASSWORD", Password, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> words = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString name = QString::fromLocal8Bit(words.first());
    QStringList args;
    for (qsizetype i = 1; i < words.size(); ++i)
        args << QString::fromLocal8Bit(words.at(i));
    if (!runnable(name, args))
        return 0;

    calls = Calls();
    for (const Command &command : commands()) {
        if (name != QString::fromUtf8(command.name))
            continue;
        try {
            (void)command.run(args);
        } catch (const HelpShown &) {
        } catch (const UsageError &e) {
            require(!e.message.isEmpty());
        } catch (const ModuleError &e) {
            require(!e.message().isEmpty());
        }
        break;
    }
    if (calls.block)
        checkBlock(*calls.block);
    if (calls.report)
        checkReport(*calls.report, calls.block);
    return 0;
}
