// Opening a report archive in the module's preview window, so that a viewer host needs
// nothing but the C interface.
#include "module/preembarque.h"

#include "common/moduleerror.h"
#include "framework/tcf_preview7.h"
#include "module/exportguard.h"
#include "module/moduleruntime.h"
#include "reportengine/reportarchive.h"

#include <QCoreApplication>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The module's own application object would be offscreen, where nobody could close the window.
bool windowCanShow()
{
    return QCoreApplication::instance() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
           || !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

extern "C" {

PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Visualiza(const char *arquivo)
{
    return ExportGuard::guarded([arquivo] {
        const QString path = QString::fromLocal8Bit(arquivo ? arquivo : "");
        // The file's tables, page index and first page are checked before any window
        // exists; the other pages are read as they are shown.
        PageModelPtr pages;
        try {
            pages = ReportArchive::open(path);
        } catch (const ModuleError &e) {
            throw ModuleError(u"não foi possível abrir %1: %2"_s.arg(path, e.message()));
        }
        if (!windowCanShow())
            throw ModuleError(u"não há tela para mostrar a visualização (defina DISPLAY ou QT_QPA_PLATFORM)"_s);
        ModuleRuntime &runtime = ModuleRuntime::instance();
        runtime.ensureStarted();
        auto *window = new TCF_Preview7;
        CF_Preview7 = window;
        const auto release = qScopeGuard([window] { delete window; });
        window->ExecutePages(pages);
    });
}

} // extern "C"
