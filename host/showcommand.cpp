// The "show" command of the host program.
#include "showcommand.h"

#include "command.h"
#include "hostsession.h"
#include "lastwindowwatcher.h"
#include "moduleloader.h"

#include <QApplication>
#include <QString>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct ShowOptions
{
    QString server;
    QString user;
    QString company;
    bool nonModal = false;
};

[[noreturn]] void usage(const QString &problem)
{
    throw UsageError{problem};
}

} // namespace

int runShow(const QStringList &args)
{
    ShowOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        QString *target = arg == u"--server"_s    ? &options.server
                          : arg == u"--user"_s    ? &options.user
                          : arg == u"--company"_s ? &options.company
                                                  : nullptr;
        if (target) {
            if (i + 1 >= args.size())
                usage(arg + u" needs a value"_s);
            *target = args.at(++i);
        } else if (arg == u"--non-modal"_s) {
            options.nonModal = true;
        } else {
            usage(u"unknown option "_s + arg);
        }
    }
    if (options.server.isEmpty() || options.user.isEmpty())
        usage(u"--server and --user are required"_s);
    // Each value is one line of the block; a line break would forge other keys.
    if (hasLineBreak(options.server) || hasLineBreak(options.user) || hasLineBreak(options.company))
        usage(u"option values may not contain line breaks"_s);

    // Non-modal needs an event loop that lives after the export returns: ours.
    std::unique_ptr<QApplication> app;
    static int argc = 1;
    static char arg0[] = "preembarque";
    static char *argv[] = {arg0, nullptr};
    if (options.nonModal)
        app = std::make_unique<QApplication>(argc, argv);

    ModuleLoader module;
    if (connectModule(module, options.server, options.user, options.company) != 0)
        return 1;
    const int status = module.Ex_F_RControlePreEmbarqueV2(nullptr, options.nonModal ? 0 : 1);
    if (status == 0 && app) {
        LastWindowWatcher watcher;
        app->exec();
    }
    return finishModule(module, status);
}
