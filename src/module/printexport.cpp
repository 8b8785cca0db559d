// The batch print export: the report on a printer without a window, through the same run
// as the report window's print button, with the printer device's dialog left out.
#include "module/preembarque.h"

#include "common/moduleerror.h"
#include "module/exportguard.h"
#include "module/hostselection.h"
#include "module/lastreportrun.h"
#include "module/moduleruntime.h"
#include "reportengine/pageselection.h"
#include "reportengine/printerdevice.h"
#include "reports/reportrun.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace {

QByteArray &lastNotice()
{
    static QByteArray text;
    return text;
}

QString local8Bit(const char *text)
{
    return QString::fromLocal8Bit(text ? text : "");
}

} // namespace

extern "C" {

PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Imprime(double codigo_empresa, const char *data,
                                                        double id_destino_abate, double sequencial_pedido,
                                                        const char *impressora, const char *paginas, int copias,
                                                        const char **aviso)
{
    if (aviso)
        *aviso = nullptr;
    const int status = ExportGuard::guarded([=] {
        ModuleRuntime &runtime = ModuleRuntime::instance();
        runtime.ensureStarted();
        ExportGuard::requireDbSync();
        lastNotice().clear();
        LastReportRun::value().reset();
        const ShippingSelection selection = hostSelection(codigo_empresa, data, id_destino_abate, sequencial_pedido);
        PrintRequest request;
        request.showDialog = false;
        request.printerName = local8Bit(impressora);
        request.pages = local8Bit(paginas);
        // A page list that is none fails before the statements run and the print server is asked.
        PageSelection::parse(request.pages);
        request.copies = copias;
        ReportRun run;
        const PrintOutcome outcome = run.printReport(selection, request);
        lastNotice() = outcome.notice.toLocal8Bit();
        LastReportRun::value() = run.lastRun();
    });
    if (status == 0 && aviso)
        *aviso = lastNotice().constData();
    return status;
}

} // extern "C"
