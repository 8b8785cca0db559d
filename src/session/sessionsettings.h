// Configuration settings of the module: the database role password and the service
// account password, read from the environment, never from code.
#pragma once

#include <QString>

namespace SessionSettings {

inline constexpr const char RolePasswordVariable[] = "PREEMBARQUE_ROLE_PASSWORD";
inline constexpr const char ServicePasswordVariable[] = "PREEMBARQUE_SERVICE_PASSWORD";

// Moves both variables out of the process environment into the module's own memory, so
// that no child process started later (a session bus helper, a print filter) inherits
// them; a variable that is not set keeps what was taken before. Until the first call the
// settings are read from the environment itself; from then on from what was taken, and a
// variable set again is taken at the next read.
void takeFromEnvironment();

// The role password. Throws ModuleError naming the variable when it is unset or empty,
// and refuses anything but letters and digits, because it is written into statement text.
QString rolePassword();

// The thread connection's service account password; throws when unset or empty.
QString servicePassword();

} // namespace SessionSettings
