// Command-line reading for the search and lookup commands.
#include "windowcommandoptions.h"

#include "command.h"
#include "common/moduleerror.h"
#include "hostsession.h"

using namespace Qt::StringLiterals;

void parseWindowOptions(const QStringList &args, const QList<QPair<QString, QString *>> &valued,
                        const QList<QPair<QString, bool *>> &flags)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        QString *target = nullptr;
        for (const auto &[name, field] : valued)
            if (arg == name)
                target = field;
        if (target) {
            if (i + 1 >= args.size())
                throw UsageError{arg + u" precisa de um valor"_s};
            *target = args.at(++i);
            continue;
        }
        bool *flag = nullptr;
        for (const auto &[name, field] : flags)
            if (arg == name)
                flag = field;
        if (!flag)
            throw UsageError{u"opção desconhecida: "_s + arg};
        *flag = true;
    }
}

int wholeNumberOption(const QString &text, const QString &option)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw UsageError{option + u" precisa de um número inteiro, não \""_s + text + u"\""_s};
    return value;
}

void requireConnectionAndQuery(const QString &server, const QString &user, const QString &sql)
{
    if (server.isEmpty() || user.isEmpty() || sql.trimmed().isEmpty())
        throw UsageError{u"--server, --user e --sql são obrigatórios"_s};
    if (hasLineBreak(server) || hasLineBreak(user))
        throw UsageError{u"os valores de --server e --user não podem conter quebras de linha"_s};
}

void requireDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        throw ModuleError(u"não há tela para mostrar a janela (defina DISPLAY ou QT_QPA_PLATFORM)"_s);
}
