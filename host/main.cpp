// The host program `preembarque`: a dispatcher over the subcommands of commands.cpp.
#include "command.h"
#include "common/moduleerror.h"
#include "runtimedir.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

int usage(const QString &problem)
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << u"preembarque: "_s << problem << u"\n"_s;
    err << u"usage:\n"_s;
    for (const Command &c : commands()) {
        err << u"  preembarque "_s << QString::fromUtf8(c.name) << u" "_s
            << QString::fromUtf8(c.usage) << u"\n      "_s << QString::fromUtf8(c.summary)
            << u"\n"_s;
    }
    err << u"  --module CAMINHO, em qualquer comando: o módulo a carregar (como PREEMBARQUE_MODULE)\n"_s;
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
        return usage(u"no command given"_s);
    const QString name = args.takeFirst();
    // --module PATH names the module to load, for every command, as PREEMBARQUE_MODULE does.
    if (const qsizetype at = args.indexOf(u"--module"_s); at >= 0) {
        if (at + 1 >= args.size())
            return usage(u"--module precisa do caminho do módulo"_s);
        qputenv("PREEMBARQUE_MODULE", QFile::encodeName(args.at(at + 1)));
        args.remove(at, 2);
    }
    for (const Command &c : commands()) {
        if (name != QString::fromUtf8(c.name))
            continue;
        try {
            return c.run(args);
        } catch (const UsageError &e) {
            return usage(e.message);
        } catch (...) {
            QTextStream(stderr) << u"preembarque: "_s << errorMessage(std::current_exception()) << u"\n"_s;
            return 1;
        }
    }
    return usage(u"unknown command: "_s + name);
}
