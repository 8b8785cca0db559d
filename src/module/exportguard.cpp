// The last failure's message shared by every export.
#include "module/exportguard.h"

#include "module/moduleruntime.h"

using namespace Qt::StringLiterals;

namespace ExportGuard {

QByteArray &lastError()
{
    static QByteArray message;
    return message;
}

void setLastError(const QString &message) noexcept
{
    try {
        lastError() = message.toLocal8Bit();
    } catch (...) {
        lastError().clear();
    }
}

void requireDbSync()
{
    if (!ModuleRuntime::instance().dbSyncCalled())
        throw ModuleError(u"DBSyncXE ainda não foi chamado: o módulo não tem os parâmetros de conexão ao banco."_s);
}

} // namespace ExportGuard
