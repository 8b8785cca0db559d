// The demo-db command: writes a new plant database with demo data and prints its summary.
// It needs the plant database layer, which the host program leaves to the module, so it is
// a program of its own (demodb/); `preembarque demo-db` runs that program in its place.
#pragma once

#include "command.h"

// The command's entry in both programs' tables, with what runs it in each.
inline Command demoDbCommand(int (*run)(const QStringList &args))
{
    return {"demo-db", "CAMINHO [--scale N] [--seed S] [--user U]",
            "grava um novo banco da planta com dados de demonstração (senhas em PREEMBARQUE_PASSWORD e "
            "PREEMBARQUE_ROLE_PASSWORD)",
            run, Command::Passwords};
}

// The host program's part: replaces this process by the demo generator, which gets `args`,
// the environment and the standard streams, and whose exit code is the command's. Throws
// ModuleError when the generator cannot be found or started.
int runDemoDb(const QStringList &args);
