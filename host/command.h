// A subcommand of the host program: its name, its usage line and what it runs.
#pragma once

#include <QStringList>

// Thrown by a command for a bad command line: main prints the usage and exits with 2.
struct UsageError
{
    QString message;
};

struct Command
{
    const char *name;
    const char *usage;    // arguments after the name, e.g. "PATH [--scale N]"
    const char *summary;  // one line for the command list
    // Runs with the arguments after the name; returns the exit code. Throws UsageError
    // for a bad command line and ModuleError for a failure.
    int (*run)(const QStringList &args);
};

// Every subcommand, in the order the usage text lists them.
const QList<Command> &commands();
