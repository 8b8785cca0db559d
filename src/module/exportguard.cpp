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
        throw ModuleError(u"DBSyncXE has not been called yet: the module has no database connection parameters."_s);
}

} // namespace ExportGuard
