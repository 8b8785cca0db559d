// The module's C interface. No exception crosses it: each function keeps the message of
// its failure for PreEmbarqueLastError and returns non-zero.
#include "module/preembarque.h"

#include "common/moduleerror.h"
#include "module/codeargument.h"
#include "module/exibir.h"
#include "module/exportguard.h"
#include "module/hostblock.h"
#include "module/hostselection.h"
#include "module/lastreportrun.h"
#include "module/moduleruntime.h"
#include "module/reportformfactory.h"
#include "reports/reportrun.h"
#include "session/tglobal_library.h"

#include <QByteArray>
#include <QDate>
#include <QScopeGuard>
#include <exception>

using namespace Qt::StringLiterals;

using ExportGuard::guarded;
using ExportGuard::requireDbSync;

extern "C" {

PREEMBARQUE_EXPORT int DBSyncXE(void *, void *, const char *block)
{
    return guarded([block] {
        const HostBlock values = HostBlock::fromLocal8Bit(block);
        // Refused before the session that is open goes.
        values.checkDefaultCompany();
        ModuleRuntime::instance().ensureStarted();
        // The flag is set before open, so requireDbSync lets later exports through even when this
        // open fails.
        ModuleRuntime::instance().setDbSyncCalled();
        Connection &connection = globalLibrary().DBXConnection;
        // A new block always means a new session, even with the same values.
        connection.close();
        values.applyTo(connection);
        connection.open();
    });
}

PREEMBARQUE_EXPORT int SetEmpresa(double codigo_empresa)
{
    return guarded([codigo_empresa] {
        ModuleRuntime::instance().ensureStarted();
        // The code is checked only after requireDbSync, so before DBSyncXE a bad code reports the
        // missing DBSyncXE; afterwards 12 passes and 12.5 or 10000 fails.
        requireDbSync();
        globalLibrary().SetEmpresa(CodeArgument::checked(codigo_empresa, CodeArgument::Company));
    });
}

PREEMBARQUE_EXPORT int Ex_F_RControlePreEmbarqueV2(void *, unsigned char aModal)
{
    return guarded([aModal] {
        ModuleRuntime &runtime = ModuleRuntime::instance();
        runtime.ensureStarted();
        requireDbSync();
        QWidget *form = createReportForm(runtime.applicationWindow());
        // Without the flag a child widget would be drawn inside the application window; with it
        // the form is a top-level window.
        if (!form->isWindow())
            form->setWindowFlag(Qt::Window);
        F_RControlePreEmbarqueV2 = form;
        // Any non-zero byte from the host means modal.
        Exibir(form, aModal != 0);
    });
}

PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Arquivo(double codigo_empresa, const char *data,
                                                        double id_destino_abate, double sequencial_pedido,
                                                        const char *dispositivo, const char *arquivo)
{
    return guarded([=] {
        ModuleRuntime &runtime = ModuleRuntime::instance();
        runtime.ensureStarted();
        requireDbSync();
        const ShippingSelection selection = hostSelection(codigo_empresa, data, id_destino_abate, sequencial_pedido);
        // Cleared first, so a run that throws leaves no result rather than the previous run's; it
        // is filled only after writeReport returns.
        LastReportRun::value().reset();
        ReportRun run;
        run.writeReport(selection, QString::fromLocal8Bit(dispositivo ? dispositivo : ""),
                        QString::fromLocal8Bit(arquivo ? arquivo : ""));
        LastReportRun::value() = run.lastRun();
    });
}

PREEMBARQUE_EXPORT int LibExit(void)
{
    // The refusal in guarded comes first: a LibExit from a non-owner thread or from inside the
    // progress function returns 1 without releasing the module.
    return guarded([] {
        // Whatever happens, the module is free for the next thread that starts it.
        const auto release = qScopeGuard([] { ExportGuard::releaseOwner(); });
        ModuleRuntime::instance().libExit();
    });
}

PREEMBARQUE_EXPORT const char *PreEmbarqueLastError(void)
{
    // Points into the calling thread's own message, empty until that thread fails; it stays
    // readable until that thread's next failure replaces it.
    return ExportGuard::lastError().constData();
}

} // extern "C"
