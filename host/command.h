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
    // What a command works with, which decides what its help explains and what the
    // program prepares before it runs.
    enum Trait : unsigned {
        Passwords = 1,  // PREEMBARQUE_PASSWORD and PREEMBARQUE_ROLE_PASSWORD
        Server = 2,     // --server, and the service password of offline mode
        Module = 4,     // loads the module (--module, PREEMBARQUE_MODULE)
        Report = 8,     // shows or writes the report: the number formats, --verbose
        Window = 16,    // opens a window: a failure is shown in a message box too
        OwnSecrets = 32,  // takes the role and service passwords out of the environment itself
    };

    const char *name;
    const char *usage;    // arguments after the name, e.g. "PATH [--scale N]"
    const char *summary;  // one line for the command list
    // Runs with the arguments after the name; returns the exit code. Throws UsageError
    // for a bad command line and ModuleError for a failure.
    int (*run)(const QStringList &args);
    unsigned traits;

    bool has(Trait trait) const { return (traits & trait) != 0; }
};

// Every subcommand, in the order the usage text lists them.
const QList<Command> &commands();
