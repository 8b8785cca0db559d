// The host program's table of subcommands: add a command here and in its own file.
#include "command.h"

#include "demodbcommand.h"
#include "lookupcommand.h"
#include "reportcommand.h"
#include "searchcommand.h"
#include "showcommand.h"
#include "viewcommand.h"

const QList<Command> &commands()
{
    static const QList<Command> table = {
        {"demo-db", "PATH [--scale N] [--seed S] [--user U]",
         "write a new plant database with demo data", runDemoDb},
        {"show", "--server S --user U [--company N] [--non-modal]",
         "open the report window through the module (password from PREEMBARQUE_PASSWORD)",
         runShow},
        {"view", "FILE", "open a report archive in the preview window", runView},
        {"report",
         "--server S --user U --company N --date DD/MM/YYYY --destination ID [--order N] (--pdf FILE | --archive FILE | --json FILE | --xlsx FILE"
         " | --printer [QUEUE] [--pages LIST] [--copies N])",
         "write the report to a PDF, archive, JSON or XLSX file, or print it on a queue, without a window (password from PREEMBARQUE_PASSWORD)",
         runReport},
        {"search",
         "--server S --user U --sql \"SELECT ...\" [--result N] [--default-field N] [--operator N] [--single] [--order COLUMN]",
         "abre a janela de pesquisa sobre a consulta e escreve o valor escolhido ou \"cancelado\" (senha em PREEMBARQUE_PASSWORD)",
         runSearch},
        {"search-multi",
         "--server S --user U --sql \"SELECT ...\" [--result N] [--default-field N] [--operator N] [--multi] [--active-column NAME]",
         "abre a pesquisa de seleção múltipla e escreve os textos escolhidos, um por linha, ou \"cancelado\"",
         runSearchMulti},
        {"lookup", "--server S --user U --sql \"SELECT codigo \\\"Código\\\", nome \\\"Nome\\\" FROM ...\" [--packet N]",
         "abre um campo de código com o botão de pesquisa e a descrição; ao fechar, escreve o código e a descrição",
         runLookup},
    };
    return table;
}
