// What every export of the C interface shares: the last failure's message and the guard
// that keeps exceptions from crossing the interface.
#pragma once

#include "common/moduleerror.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace ExportGuard {

// The message PreEmbarqueLastError returns, in the locale's encoding; one for all exports.
QByteArray &lastError();

// Stores `message` as the last failure's message; never throws.
void setLastError(const QString &message) noexcept;

// Throws ModuleError until the host has called DBSyncXE: database work before it could
// only fail with an obscure driver message about an empty database name.
void requireDbSync();

// Runs `body`; returns 0 when it ends normally, else stores the failure's message and
// returns 1. No exception leaves it.
template<typename Body>
int guarded(Body &&body) noexcept
{
    QString message;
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
