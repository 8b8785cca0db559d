// The database's own error texts as the person at the workstation reads them.
#pragma once

#include <QString>

// `message` with every line that starts with a known Oracle error code ("ORA-01017: invalid
// username/password; logon denied") replaced by a Portuguese sentence that keeps the code
// in parentheses ("Usuário ou senha inválidos; acesso negado (ORA-01017)"). The Oracle
// driver's texts and the embedded engine's Oracle-like ones go through this one table;
// other lines, and codes it does not know, stay as they are.
QString readableDatabaseMessage(const QString &message);
