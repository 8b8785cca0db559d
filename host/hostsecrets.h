// The secrets of the host program's environment, taken out of it at start-up so that no
// child process (a session bus helper, a print filter) inherits them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace HostSecrets {

inline constexpr const char UserPasswordVariable[] = "PREEMBARQUE_PASSWORD";
inline constexpr const char RolePasswordVariable[] = "PREEMBARQUE_ROLE_PASSWORD";
inline constexpr const char ServicePasswordVariable[] = "PREEMBARQUE_SERVICE_PASSWORD";

// Moves each of `variables` from the process environment into the program's memory (an
// unset one stays unset); call it first thing, before anything may start a child.
void takeFromEnvironment(const QList<const char *> &variables);

// The value taken from `variable`, or a null text when it was not set.
QString value(const char *variable);

// Wipes every value taken, once nothing needs them any more.
void wipe();

} // namespace HostSecrets
