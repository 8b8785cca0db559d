// Command-line reading for the search and lookup commands.
#include "windowcommandoptions.h"

#include "command.h"
#include "commandline.h"
#include "common/moduleerror.h"
#include "hostsession.h"

using namespace Qt::StringLiterals;

int wholeNumberOption(const QString &text, const QString &option)
{
    bool ok = false;
    // toInt fails on empty text, on fractions and on values outside the int range; each case is
    // reported with the option's name.
    const int value = text.toInt(&ok);
    if (!ok)
        throw UsageError{option + u" precisa de um número inteiro, não \""_s + text + u"\""_s};
    return value;
}

void requireConnectionAndQuery(const QString &server, const QString &user, const QString &sql)
{
    // A query of only spaces counts as missing.
    if (server.isEmpty() || user.isEmpty() || sql.trimmed().isEmpty())
        throw UsageError{u"--server, --user e --sql são obrigatórios"_s};
    if (hasLineBreak(server) || hasLineBreak(user))
        throw UsageError{u"os valores de --server e --user não podem conter quebras de linha"_s};
}

void requireDisplay()
{
    // Any one of the three variables being set passes, whatever its value, QT_QPA_PLATFORM
    // included.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        throw ModuleError(u"não há tela para mostrar a janela (defina DISPLAY ou QT_QPA_PLATFORM)"_s);
}
