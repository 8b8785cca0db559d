// What every export of the C interface shares: the last failure's message, the rule that
// one thread owns the module, and the guard that keeps exceptions from crossing the interface.
#pragma once

#include "common/moduleerror.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace ExportGuard {

// The message PreEmbarqueLastError returns to the calling thread, in the locale's encoding;
// each thread has its own, so a refused thread can read why it was refused.
QByteArray &lastError();

// Stores `message` as the calling thread's last failure's message; never throws.
void setLastError(const QString &message) noexcept;

// Throws ModuleError until the host has called DBSyncXE: database work before it could
// only fail with an obscure driver message about an empty database name.
void requireDbSync();

// Why the export `exportName` may not run now, or an empty text when it may. The module,
// like the widgets under it, is single-threaded: the thread of the first call after load
// (or after LibExit) owns it, and other threads are refused; so is a call from inside the
// host's progress function. The first call claims the module for its thread.
QString refusal(const char *exportName) noexcept;

// LibExit's last step: the next call, from any thread, owns the module again.
void releaseOwner() noexcept;

// Marks the host's progress function as running on the owner thread while it lives.
class HostCallback
{
public:
    HostCallback();
    ~HostCallback();
    HostCallback(const HostCallback &) = delete;
    HostCallback &operator=(const HostCallback &) = delete;
};

// Runs `body` unless refusal() refuses the call; returns 0 when it ends normally, else
// stores the failure's message and returns 1. No exception leaves it. `exportName` is the
// export that calls it, named in the refusals.
template<typename Body>
int guarded(Body &&body, const char *exportName = __builtin_FUNCTION()) noexcept
{
    QString message = refusal(exportName);
    if (!message.isEmpty()) {
        setLastError(message);
        return 1;
    }
    try {
        body();
        return 0;
    } catch (const SilentAbort &) {
        message = QStringLiteral("Operação cancelada.");
    } catch (...) {
        message = errorMessage(std::current_exception());
    }
    setLastError(message);
    return 1;
}

} // namespace ExportGuard
