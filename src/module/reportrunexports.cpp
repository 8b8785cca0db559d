// What a host may ask about a windowless report run: its progress while it runs, and what
// the last one produced.
#include "module/preembarque.h"

#include "common/moduleerror.h"
#include "module/exportguard.h"
#include "module/lastreportrun.h"
#include "module/serveexports.h"
#include "reportengine/reportprogress.h"

using namespace Qt::StringLiterals;

extern "C" {

PREEMBARQUE_EXPORT int PreEmbarqueLastReport(int *vazio, int *paginas)
{
    if (vazio)
        *vazio = 0;
    if (paginas)
        *paginas = 0;
    return ExportGuard::guarded([=] {
        const auto &summary = LastReportRun::value();
        if (!summary)
            throw ModuleError(u"Nenhum relatório foi gerado sem janela desde o início do módulo."_s);
        if (vazio)
            *vazio = summary->empty ? 1 : 0;
        if (paginas)
            *paginas = summary->pages;
    });
}

PREEMBARQUE_EXPORT int PreEmbarqueLastReportCut(int *textos)
{
    if (textos)
        *textos = 0;
    return ExportGuard::guarded([=] {
        const auto &summary = LastReportRun::value();
        if (!summary)
            throw ModuleError(u"Nenhum relatório foi gerado sem janela desde o início do módulo."_s);
        if (textos)
            *textos = summary->cutTexts;
    });
}

PREEMBARQUE_EXPORT int PreEmbarqueSetProgress(PreEmbarqueProgressFn funcao, void *contexto)
{
    return ExportGuard::guarded([=] {
        if (!funcao) {
            ReportProgress::setListener({});
            return;
        }
        ReportProgress::setListener([funcao, contexto](ReportProgress::Stage stage, int done, int total) {
            const ExportGuard::HostCallback inside;
            // The host may ask from inside its function to stop the run (PreEmbarqueCancelRun).
            const ProgressCall call;
            funcao(int(stage), done, total, contexto);
            call.stopIfCancelled();
        });
    });
}

} // extern "C"
