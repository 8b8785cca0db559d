// Configuration settings of the module: the database role password and the service
// account password, read from the environment, never from code.
#pragma once

#include <QString>

namespace SessionSettings {

inline constexpr const char RolePasswordVariable[] = "PREEMBARQUE_ROLE_PASSWORD";
inline constexpr const char ServicePasswordVariable[] = "PREEMBARQUE_SERVICE_PASSWORD";

// The role password. Throws ModuleError naming the variable when it is unset or empty,
// and refuses anything but letters and digits, because it is written into statement text.
QString rolePassword();

// The thread connection's service account password; throws when unset or empty.
QString servicePassword();

} // namespace SessionSettings
