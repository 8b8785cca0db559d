// The "lookup" command of the host program.
#include "lookupcommand.h"

#include "commandline.h"
#include "hostsession.h"
#include "moduleloader.h"
#include "windowcommandoptions.h"

#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

int runLookup(const QStringList &args)
{
    // packet starts as "-1", so leaving out --packet fetches all rows at once.
    QString server, user, sql, packet = u"-1"_s;
    CommandLine::read(u"lookup"_s, args,
                      {{u"server"_s, u"S"_s, u"banco da planta: identificador Oracle ou sqlite:CAMINHO"_s, &server},
                       {u"user"_s, u"U"_s, u"usuário do banco"_s, &user},
                       {u"sql"_s, u"\"SELECT ...\""_s,
                        u"a consulta: o código na primeira coluna, a descrição na segunda"_s, &sql},
                       {u"packet"_s, u"N"_s,
                        u"linhas buscadas por vez (-1, o padrão: todas de uma vez, filtradas na memória)"_s, &packet}});
    // These checks run before connectModule, so a bad command line fails before the module is
    // loaded or the password is used.
    requireConnectionAndQuery(server, user, sql);
    const int packetRecords = wholeNumberOption(packet, u"--packet"_s);
    requireDisplay();

    ModuleLoader module;
    // connectModule has already printed the reason, and its guard has wiped the password.
    if (connectModule(module, server, user, QString()) != 0)
        return 1;
    // Both pointers stay null unless the call succeeds; they are read only when status is 0.
    const char *code = nullptr;
    const char *description = nullptr;
    // The code is the query's first column and the description its second.
    const int status = module.Ex_PesquisaKv(sql.toLocal8Bit().constData(), 1, 2, packetRecords, &code,
                                            &description);
    if (status == 0) {
        const QString text = u"Código: "_s + QString::fromLocal8Bit(code) + u"\nDescrição: "_s
                             + QString::fromLocal8Bit(description) + u"\n"_s;
        std::fputs(text.toLocal8Bit().constData(), stdout);
    }
    // stdout is flushed before finishModule, which may print the module's message on stderr and
    // calls LibExit.
    std::fflush(stdout);
    // A nonzero status becomes exit code 1 once the module's message has been printed.
    return finishModule(module, status);
}
