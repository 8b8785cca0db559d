// What the host commands that talk to the module share: error printing, and connecting the
// module through its C interface with the user's password from the environment.
#pragma once

#include <QString>

class ModuleLoader;

// Prints "preembarque: MESSAGE" on stderr, and shows it in a message box too when the
// command opens windows and a display exists (FailureBox).
void printError(const QString &message);

// True when `value` would end a line of the host connection block (and so forge keys).
bool hasLineBreak(const QString &value);

// Loads the module and calls DBSyncXE with a block built from the arguments and
// PREEMBARQUE_PASSWORD (taken at start-up); an empty `company` leaves "DEFAULT COMPANY" out.
// The block and the password are wiped after the call. Returns 0 on success, else prints
// the reason and returns 1.
int connectModule(ModuleLoader &module, const QString &server, const QString &user,
                  const QString &company);

// Ends a session begun by connectModule with LibExit; a failed `status` (or a failing
// LibExit) prints the module's message. Returns the command's exit code.
int finishModule(ModuleLoader &module, int status);
