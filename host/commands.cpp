// The host program's table of subcommands: add a command here and in its own file.
#include "command.h"

#include "demodbcommand.h"
#include "lookupcommand.h"
#include "reportcommand.h"
#include "searchcommand.h"
#include "serve/servecommand.h"
#include "showcommand.h"
#include "viewcommand.h"

const QList<Command> &commands()
{
    // Shared by search, search-multi and lookup. Window is set and Report is not, so their help
    // shows no note on number formats.
    constexpr unsigned SearchTraits = Command::Passwords | Command::Server | Command::Module | Command::Window;
    // The table is built once, on the first call, and returned by reference, so the Command
    // pointers found by name stay valid for the rest of the program. The entries are listed here
    // in the order the overview prints them. The demo-db entry comes from demoDbCommand, which the
    // separate demo-db program calls with its own run function, so both programs describe that
    // command from the same source. Serve sets Server and OwnSecrets but neither Passwords nor
    // Module, so its help names only the service password variable and the two --server forms.
    static const QList<Command> table = {
        demoDbCommand(runDemoDb),
        {"show", "--server S --user U [--company N] [--non-modal]",
         "abre a janela do relatório pelo módulo (senha em PREEMBARQUE_PASSWORD)", runShow,
         Command::Passwords | Command::Server | Command::Module | Command::Report | Command::Window},
        {"view", "ARQUIVO", "abre um arquivo de relatório (--archive) na janela de visualização", runView,
         Command::Module | Command::Report | Command::Window},
        {"report",
         "--server S --user U --company N --date DD/MM/AAAA --destination ID [--order N] (--pdf ARQUIVO | "
         "--archive ARQUIVO | --json ARQUIVO | --xlsx ARQUIVO | --printer [FILA] [--pages LISTA] [--copies N])",
         "grava o relatório em PDF, arquivo de relatório, JSON ou XLSX, ou o imprime numa fila, sem janela "
         "(senha em PREEMBARQUE_PASSWORD)",
         runReport, Command::Passwords | Command::Server | Command::Module | Command::Report},
        {"search",
         "--server S --user U --sql \"SELECT ...\" [--result N] [--default-field N] [--operator N] [--single] [--order COLUNA]",
         "abre a janela de pesquisa sobre a consulta e escreve o valor escolhido ou \"cancelado\" (senha em PREEMBARQUE_PASSWORD)",
         runSearch, SearchTraits},
        {"search-multi",
         "--server S --user U --sql \"SELECT ...\" [--result N] [--default-field N] [--operator N] [--multi] [--active-column NOME]",
         "abre a pesquisa de seleção múltipla e escreve os textos escolhidos, um por linha, ou \"cancelado\"",
         runSearchMulti, SearchTraits},
        {"lookup", "--server S --user U --sql \"SELECT codigo \\\"Código\\\", nome \\\"Nome\\\" FROM ...\" [--packet N]",
         "abre um campo de código com o botão de pesquisa e a descrição; ao fechar, escreve o código e a descrição",
         runLookup, SearchTraits},
        {"serve",
         "--server S [--listen ENDEREÇO:PORTA] [--tls-cert ARQUIVO --tls-key ARQUIVO] [--insecure-http] "
         "[--idle-timeout MINUTOS]",
         "serve o relatório numa página para os navegadores das mesas da planta (senha do papel em "
         "PREEMBARQUE_ROLE_PASSWORD)",
         runServe, Command::Server | Command::OwnSecrets},
    };
    return table;
}
