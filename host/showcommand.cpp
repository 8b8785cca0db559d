// The "show" command of the host program.
#include "showcommand.h"

#include "codeoption.h"
#include "command.h"
#include "commandline.h"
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
    CommandLine::read(u"show"_s, args,
                      {{u"server"_s, u"S"_s, u"banco da planta: identificador Oracle ou sqlite:CAMINHO"_s, &options.server},
                       {u"user"_s, u"U"_s, u"usuário do banco"_s, &options.user},
                       {u"company"_s, u"N"_s, u"empresa com que a sessão começa"_s, &options.company},
                       {u"non-modal"_s, {}, u"abre a janela sem esperar por ela; o programa termina quando a última janela fecha"_s,
                        nullptr, &options.nonModal}});
    if (options.server.isEmpty() || options.user.isEmpty())
        usage(u"--server e --user são obrigatórios"_s);
    // Each value is one line of the block; a line break would forge other keys.
    if (hasLineBreak(options.server) || hasLineBreak(options.user))
        usage(u"os valores de --server e --user não podem conter quebras de linha"_s);
    // Checked as report checks it; the module gets the digits alone.
    const QString company = options.company.isEmpty()
                                ? QString()
                                : QString::number(qlonglong(codeOption(options.company, u"--company"_s)));

    // Non-modal needs an event loop that lives after the export returns: ours.
    std::unique_ptr<QApplication> app;
    static int argc = 1;
    static char arg0[] = "preembarque";
    static char *argv[] = {arg0, nullptr};
    if (options.nonModal)
        app = std::make_unique<QApplication>(argc, argv);

    ModuleLoader module;
    if (connectModule(module, options.server, options.user, company) != 0)
        return 1;
    const int status = module.Ex_F_RControlePreEmbarqueV2(nullptr, options.nonModal ? 0 : 1);
    if (status == 0 && app) {
        LastWindowWatcher watcher;
        app->exec();
    }
    return finishModule(module, status);
}
