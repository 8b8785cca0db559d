// Reading and checking the module's configuration settings.
#include "session/sessionsettings.h"

#include "common/moduleerror.h"

#include <QByteArray>
#include <QtGlobal>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// The copies taken out of the environment. Once `taken` is true, every read uses these copies
// instead of the environment.
struct TakenSecrets
{
    bool taken = false;
    QByteArray role, service;
};

TakenSecrets &taken()
{
    // A function-local static, created on first use and shared by all reads.
    static TakenSecrets secrets;
    return secrets;
}

// Replaces `kept` with the variable's value, wiping the earlier one, and removes the
// variable from the environment.
void take(const char *variable, QByteArray &kept)
{
    if (!qEnvironmentVariableIsSet(variable))
        return;
    if (!kept.isEmpty())
        sodium_memzero(kept.data(), size_t(kept.size()));
    kept = qgetenv(variable);
    qunsetenv(variable);
}

QString required(const char *variable, const QString &what)
{
    QString value;
    if (taken().taken) {
        // After the first take, each read takes again first, so a variable set again since then
        // replaces the kept copy. The role copy is chosen only for the role variable's name; any
        // other name reads the service copy.
        SessionSettings::takeFromEnvironment();
        const QByteArray &kept = qstrcmp(variable, SessionSettings::RolePasswordVariable) == 0
                                     ? taken().role
                                     : taken().service;
        value = QString::fromLocal8Bit(kept);
    } else {
        value = qEnvironmentVariable(variable);
    }
    // Unset and empty are treated alike.
    if (value.isEmpty()) {
        throw ModuleError(u"A %1 não está configurada: defina a variável de ambiente %2."_s.arg(
            what, QLatin1StringView(variable)));
    }
    return value;
}

} // namespace

namespace SessionSettings {

void takeFromEnvironment()
{
    take(RolePasswordVariable, taken().role);
    take(ServicePasswordVariable, taken().service);
    // The flag is set only after both variables are taken, so reads switch to the kept copies
    // together.
    taken().taken = true;
}

QString rolePassword()
{
    const QString password = required(RolePasswordVariable, u"senha do papel do banco"_s);
    // Only ASCII letters and digits pass. For example, "Ab12" is accepted, while "ab-1" and
    // accented letters throw.
    for (const QChar c : password) {
        const bool alnum = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                           || (c >= u'0' && c <= u'9');
        if (!alnum) {
            throw ModuleError(u"A senha do papel do banco em %1 pode conter apenas letras "
                              "e dígitos."_s.arg(QLatin1StringView(RolePasswordVariable)));
        }
    }
    return password;
}

QString servicePassword()
{
    return required(ServicePasswordVariable, u"senha da conta de serviço"_s);
}

} // namespace SessionSettings
