// The host program `preembarque`: a dispatcher over the subcommands of commands.cpp.
#include "command.h"
#include "commandline.h"
#include "failurebox.h"
#include "hostsecrets.h"
#include "hostsession.h"
#include "moduleloader.h"
#include "runtimedir.h"
#include "serve/serveworker.h"
#include "serve/workerprotocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// A bad command line before any command is known: one line saying what is wrong, then the
// program's usage.
int usage(const QString &problem)
{
    QTextStream err(stderr);
    err << u"preembarque: "_s << problem << u"\n"_s;
    err << CommandLine::overview();
    return 2;
}

// Takes the options every command shares out of `args`, before or after the command's name:
// --module PATH (or --module=PATH) names the module to load, as PREEMBARQUE_MODULE does;
// --verbose lets the module's notices through. Returns a usage problem, or "".
QString takeGlobalOptions(QStringList &args)
{
    for (qsizetype i = 0; i < args.size();) {
        const QString &word = args.at(i);
        if (word == u"--verbose"_s) {
            QLoggingCategory::setFilterRules(u"preembarque.*.info=true"_s);
            args.remove(i);
        } else if (word == u"--module"_s) {
            if (i + 1 >= args.size())
                return u"--module precisa do caminho do módulo"_s;
            qputenv("PREEMBARQUE_MODULE", QFile::encodeName(args.at(i + 1)));
            args.remove(i, 2);
        } else if (word.startsWith(u"--module="_s)) {
            qputenv("PREEMBARQUE_MODULE", QFile::encodeName(word.mid(9)));
            args.remove(i);
        } else {
            ++i;
        }
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything can start a child process that would inherit it. The module takes
    // its own two secrets when it is loaded; demo-db, which never loads it, takes them here.
    HostSecrets::takeFromEnvironment({HostSecrets::UserPasswordVariable});
    ensurePrivateRuntimeDir();
    // Commands that show windows create their own QApplication; this one only parses.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const QString problem = takeGlobalOptions(args); !problem.isEmpty())
        return usage(problem);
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
    // The hidden command `serve` starts for each logged-in user.
    if (name == WorkerProtocol::Command)
        return runServeWorker(args);
    for (const Command &c : commands()) {
        if (name != QString::fromUtf8(c.name))
            continue;
        if (c.has(Command::Module))
            ModuleLoader::preload();
        else if (!c.has(Command::OwnSecrets))
            HostSecrets::takeFromEnvironment({HostSecrets::RolePasswordVariable, HostSecrets::ServicePasswordVariable});
        if (c.has(Command::Window))
            FailureBox::enable();
        return runCommand(c, args, printError);
    }
    return usage(u"comando desconhecido: "_s + name);
}
