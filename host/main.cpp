// The host program `preembarque`: a dispatcher over the subcommands of commands.cpp.
#include "command.h"
#include "commandline.h"
#include "common/moduleerror.h"
#include "runtimedir.h"
#include "serve/serveworker.h"
#include "serve/workerprotocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// A bad command line: one line saying what is wrong, then the usage once (the command's own
// when the command is known).
int usage(const QString &problem, const Command *command = nullptr)
{
    QTextStream err(stderr);
    err << u"preembarque: "_s << problem << u"\n"_s;
    err << (command ? CommandLine::shortUsage(*command) : CommandLine::overview());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    ensurePrivateRuntimeDir();
    // Commands that show windows create their own QApplication; this one only parses.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty())
        return usage(u"nenhum comando informado"_s);
    const QString name = args.takeFirst();
    if (name == u"--help"_s || name == u"-h"_s || name == u"help"_s) {
        QTextStream(stdout) << CommandLine::overview();
        return 0;
    }
    if (name == u"--version"_s) {
        QTextStream(stdout) << CommandLine::versionText() << u"\n"_s;
        return 0;
    }
    // --module PATH names the module to load, for every command, as PREEMBARQUE_MODULE does.
    if (const qsizetype at = args.indexOf(u"--module"_s); at >= 0) {
        if (at + 1 >= args.size())
            return usage(u"--module precisa do caminho do módulo"_s);
        qputenv("PREEMBARQUE_MODULE", QFile::encodeName(args.at(at + 1)));
        args.remove(at, 2);
    }
    // The hidden command `serve` starts for each logged-in user.
    if (name == WorkerProtocol::Command)
        return runServeWorker(args);
    for (const Command &c : commands()) {
        if (name != QString::fromUtf8(c.name))
            continue;
        try {
            return c.run(args);
        } catch (const HelpShown &) {
            return 0;
        } catch (const UsageError &e) {
            return usage(e.message, &c);
        } catch (...) {
            QTextStream(stderr) << u"preembarque: "_s << errorMessage(std::current_exception()) << u"\n"_s;
            return 1;
        }
    }
    return usage(u"comando desconhecido: "_s + name);
}
