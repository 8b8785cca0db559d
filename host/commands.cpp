// The host program's table of subcommands: add a command here and in its own file.
#include "command.h"

#include "demodbcommand.h"
#include "reportcommand.h"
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
         "--server S --user U --company N --date DD/MM/YYYY --destination ID [--order N] (--pdf FILE | --archive FILE | --json FILE | --xlsx FILE)",
         "write the report to a PDF, archive, JSON or XLSX file without a window (password from PREEMBARQUE_PASSWORD)",
         runReport},
    };
    return table;
}
