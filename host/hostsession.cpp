// Connecting the module the way every host does: one text block through DBSyncXE.
#include "hostsession.h"

#include "failurebox.h"
#include "hostsecrets.h"
#include "moduleloader.h"

#include <QScopeGuard>

#include <sodium.h>

#include <cstdio>

using namespace Qt::StringLiterals;

void printError(const QString &message)
{
    std::fprintf(stderr, "preembarque: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    FailureBox::show(message);
}

bool hasLineBreak(const QString &value)
{
    return value.contains(u'\r') || value.contains(u'\n');
}

int connectModule(ModuleLoader &module, const QString &server, const QString &user,
                  const QString &company)
{
    QString password = HostSecrets::value(HostSecrets::UserPasswordVariable);
    // The password is needed for this one call only: no copy lingers in memory after it.
    const auto wipe = qScopeGuard([&password] {
        sodium_memzero(password.data(), size_t(password.size()) * sizeof(QChar));
        HostSecrets::wipe();
    });
    if (password.isEmpty()) {
        printError(u"defina a variável de ambiente PREEMBARQUE_PASSWORD com a senha do usuário do banco"_s);
        return 1;
    }
    if (hasLineBreak(password)) {
        printError(u"PREEMBARQUE_PASSWORD não pode conter quebras de linha"_s);
        return 1;
    }
    if (!module.load()) {
        printError(module.errorString());
        return 1;
    }
    const QString companyLine = company.isEmpty() ? QString() : u"DEFAULT COMPANY="_s + company + u"\r\n"_s;
    QString block = u"SERVER NAME="_s + server + u"\r\nUSER NAME="_s + user + u"\r\nPASSWORD="_s
                    + password + u"\r\n"_s + companyLine;
    QByteArray bytes = block.toLocal8Bit();
    const int status = module.DBSyncXE(nullptr, nullptr, bytes.constData());
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    sodium_memzero(block.data(), size_t(block.size()) * sizeof(QChar));
    return status == 0 ? 0 : finishModule(module, status);
}

int finishModule(ModuleLoader &module, int status)
{
    if (status != 0) {
        // Said before LibExit: a message box then uses the module's application object and
        // its display connection instead of opening another one.
        printError(module.lastError());
        module.LibExit();
        return 1;
    }
    if (module.LibExit() != 0) {
        printError(module.lastError());
        return 1;
    }
    return 0;
}
