// The last failure's message and the module's owner thread, shared by every export.
#include "module/exportguard.h"

#include "module/moduleruntime.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A tag per thread that no later thread ever gets again: a thread id of an ended thread
// may be reused by the system for a new one.
quint64 threadTag()
{
    static std::atomic<quint64> next{0};
    thread_local const quint64 tag = ++next;
    return tag;
}

// 0 while no thread owns the module.
std::atomic<quint64> owner{0};

// Touched only by the owner thread, once its call has been let in.
int hostCallbacks = 0;

} // namespace

namespace ExportGuard {

QByteArray &lastError()
{
    thread_local QByteArray message;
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

QString refusal(const char *exportName) noexcept
{
    const QString name = QString::fromLatin1(exportName);
    const quint64 self = threadTag();
    quint64 current = 0;
    if (owner.compare_exchange_strong(current, self)) {
        // The windows must live on the thread of the application object; a host's own
        // QApplication may have been made on another thread than this first caller.
        const QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() != QThread::currentThread()) {
            owner.store(0);
            return u"%1 só pode ser chamada pela thread do objeto de aplicação (QApplication) do programa, "
                   u"onde ficam as janelas do módulo."_s.arg(name);
        }
    } else if (current != self) {
        return u"%1 só pode ser chamada pela thread que iniciou o módulo (a primeira a chamá-lo depois de "
               u"carregado ou de LibExit)."_s.arg(name);
    }
    if (hostCallbacks > 0)
        return u"%1 não pode ser chamada de dentro da função de progresso; o relatório em andamento continua."_s.arg(name);
    return {};
}

void releaseOwner() noexcept
{
    owner.store(0);
}

HostCallback::HostCallback()
{
    ++hostCallbacks;
}

HostCallback::~HostCallback()
{
    --hostCallbacks;
}

} // namespace ExportGuard
