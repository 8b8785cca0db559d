// Reading and checking the module's configuration settings.
#include "session/sessionsettings.h"

#include "common/moduleerror.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace {

QString required(const char *variable, const QString &what)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty()) {
        throw ModuleError(u"A %1 não está configurada: defina a variável de ambiente %2."_s.arg(
            what, QLatin1StringView(variable)));
    }
    return value;
}

} // namespace

namespace SessionSettings {

QString rolePassword()
{
    const QString password = required(RolePasswordVariable, u"senha do papel do banco"_s);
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
