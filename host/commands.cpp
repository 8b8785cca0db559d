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
    static const QList<Command> table = {
        {"demo-db", "CAMINHO [--scale N] [--seed S] [--user U]",
         "grava um novo banco da planta com dados de demonstração (senhas em PREEMBARQUE_PASSWORD e "
         "PREEMBARQUE_ROLE_PASSWORD)",
         runDemoDb},
        {"show", "--server S --user U [--company N] [--non-modal]",
         "abre a janela do relatório pelo módulo (senha em PREEMBARQUE_PASSWORD)", runShow},
        {"view", "ARQUIVO", "abre um arquivo de relatório (--archive) na janela de visualização", runView},
        {"report",
         "--server S --user U --company N --date DD/MM/AAAA --destination ID [--order N] (--pdf ARQUIVO | "
         "--archive ARQUIVO | --json ARQUIVO | --xlsx ARQUIVO | --printer [FILA] [--pages LISTA] [--copies N])",
         "grava o relatório em PDF, arquivo de relatório, JSON ou XLSX, ou o imprime numa fila, sem janela "
         "(senha em PREEMBARQUE_PASSWORD)",
         runReport},
        {"search",
         "--server S --user U --sql \"SELECT ...\" [--result N] [--default-field N] [--operator N] [--single] [--order COLUNA]",
         "abre a janela de pesquisa sobre a consulta e escreve o valor escolhido ou \"cancelado\" (senha em PREEMBARQUE_PASSWORD)",
         runSearch},
        {"search-multi",
         "--server S --user U --sql \"SELECT ...\" [--result N] [--default-field N] [--operator N] [--multi] [--active-column NOME]",
         "abre a pesquisa de seleção múltipla e escreve os textos escolhidos, um por linha, ou \"cancelado\"",
         runSearchMulti},
        {"lookup", "--server S --user U --sql \"SELECT codigo \\\"Código\\\", nome \\\"Nome\\\" FROM ...\" [--packet N]",
         "abre um campo de código com o botão de pesquisa e a descrição; ao fechar, escreve o código e a descrição",
         runLookup},
        {"serve",
         "--server S [--listen ENDEREÇO:PORTA] [--tls-cert ARQUIVO --tls-key ARQUIVO] [--insecure-http] "
         "[--idle-timeout MINUTOS]",
         "serve o relatório numa página para os navegadores das mesas da planta (senha do papel em "
         "PREEMBARQUE_ROLE_PASSWORD)",
         runServe},
    };
    return table;
}
