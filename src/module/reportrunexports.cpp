// What a host may ask about a windowless report run: what the last one produced.
#include "module/preembarque.h"

#include "common/moduleerror.h"
#include "module/exportguard.h"
#include "module/lastreportrun.h"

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

} // extern "C"
