// The "show" command of the host program.
#include "showcommand.h"

#include "command.h"
#include "moduleloader.h"

#include <QApplication>
#include <QString>

#include <cstdio>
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

void printError(const QString &message)
{
    std::fprintf(stderr, "preembarque: %s\n", message.toLocal8Bit().constData());
}

[[noreturn]] void usage(const QString &problem)
{
    throw UsageError{problem};
}

bool hasLineBreak(const QString &value)
{
    return value.contains(u'\r') || value.contains(u'\n');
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

    const QString password = qEnvironmentVariable("PREEMBARQUE_PASSWORD");
    if (password.isEmpty()) {
        printError(u"set the environment variable PREEMBARQUE_PASSWORD to the database user's password"_s);
        return 1;
    }
    if (hasLineBreak(password)) {
        printError(u"PREEMBARQUE_PASSWORD may not contain line breaks"_s);
        return 1;
    }

    ModuleLoader module;
    if (!module.load()) {
        printError(module.errorString());
        return 1;
    }

    // Non-modal needs an event loop that lives after the export returns: ours.
    std::unique_ptr<QApplication> app;
    static int argc = 1;
    static char arg0[] = "preembarque";
    static char *argv[] = {arg0, nullptr};
    if (options.nonModal)
        app = std::make_unique<QApplication>(argc, argv);

    QString block = u"SERVER NAME="_s + options.server + u"\r\nUSER NAME="_s + options.user
                    + u"\r\nPASSWORD="_s + password + u"\r\n"_s;
    if (!options.company.isEmpty())
        block += u"DEFAULT COMPANY="_s + options.company + u"\r\n"_s;
    QByteArray bytes = block.toLocal8Bit();

    int status = module.DBSyncXE(nullptr, nullptr, bytes.constData());
    bytes.fill('\0');
    block.fill(u'\0');
    if (status == 0) {
        status = module.Ex_F_RControlePreEmbarqueV2(nullptr, options.nonModal ? 0 : 1);
        if (status == 0 && app)
            app->exec();
    }
    if (status != 0) {
        const QString message = module.lastError();
        module.LibExit();
        printError(message);
        return 1;
    }
    if (module.LibExit() != 0) {
        printError(module.lastError());
        return 1;
    }
    return 0;
}
