// The exports a host with a form of its own needs (the served report page): the report
// window's two lists without a window, and stopping a report run from its progress function.
#include "module/preembarque.h"
#include "module/serveexports.h"

#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "module/exportguard.h"
#include "module/moduleruntime.h"
#include "reportengine/reportprogress.h"
#include "reports/reportrun.h"
#include "session/sessionqueries.h"

#include <QByteArray>
#include <QList>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

ProgressCall *g_call = nullptr;

// The texts of the last list handed to the host, valid until the next list call.
struct ListTexts
{
    QList<QByteArray> codes, descriptions;
    std::vector<const char *> codePointers, descriptionPointers;

    void clear()
    {
        codes.clear();
        descriptions.clear();
        codePointers.clear();
        descriptionPointers.clear();
    }
    void seal()
    {
        for (const QByteArray &c : std::as_const(codes))
            codePointers.push_back(c.constData());
        for (const QByteArray &d : std::as_const(descriptions))
            descriptionPointers.push_back(d.constData());
        codePointers.push_back(nullptr);
        descriptionPointers.push_back(nullptr);
    }
};

ListTexts &listTexts()
{
    static ListTexts texts;
    return texts;
}

} // namespace

ProgressCall::ProgressCall() : m_outer(g_call), m_thread(std::this_thread::get_id())
{
    g_call = this;
}

ProgressCall::~ProgressCall()
{
    g_call = m_outer;
}

void ProgressCall::stopIfCancelled() const
{
    if (m_cancel)
        throw ReportProgress::Cancelled();
}

bool ProgressCall::active(std::thread::id thread)
{
    return g_call && g_call->m_thread == thread;
}

void ProgressCall::requestCancel()
{
    if (g_call)
        g_call->m_cancel = true;
}

extern "C" {

PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Lista(int lista, const char *const **codigos,
                                                      const char *const **descricoes, int *quantidade,
                                                      int *padrao)
{
    if (codigos)
        *codigos = nullptr;
    if (descricoes)
        *descricoes = nullptr;
    if (quantidade)
        *quantidade = 0;
    if (padrao)
        *padrao = -1;
    ListTexts &texts = listTexts();
    const int status = ExportGuard::guarded([&] {
        ModuleRuntime::instance().ensureStarted();
        ExportGuard::requireDbSync();
        texts.clear();
        if (lista != 1 && lista != 2)
            throw ModuleError(u"Lista desconhecida: %1 (use 1 para as empresas ou 2 para os destinos)."_s.arg(lista));
        // The same statements, and so the same rows, as the report window's two lists.
        ReportRun run;
        run.openLists();
        ClientDataSet *rows = lista == 1 ? run.cds_Empresa() : run.cds_Destino();
        const QString codeField = lista == 1 ? u"CODIGO_EMPRESA"_s : u"ID_DESTINO_ABATE"_s;
        const QString textField = lista == 1 ? u"RAZAO_SOCIAL"_s : u"DESCRICAO"_s;
        const QString preselected = lista == 1 ? QString::number(defaultCompany()) : QString();
        int index = -1;
        for (rows->first(); !rows->eof(); rows->next()) {
            const QString code = rows->fieldByName(codeField)->asString();
            if (index < 0 && code == preselected)
                index = int(texts.codes.size());
            texts.codes.append(code.toLocal8Bit());
            texts.descriptions.append(rows->fieldByName(textField)->asString().toLocal8Bit());
        }
        texts.seal();
        if (codigos)
            *codigos = texts.codePointers.data();
        if (descricoes)
            *descricoes = texts.descriptionPointers.data();
        if (quantidade)
            *quantidade = int(texts.codes.size());
        if (padrao)
            *padrao = index;
    });
    if (status != 0)
        texts.clear();
    return status;
}

// Not through the exports' common guard: this is the one call, besides the last error,
// that a host makes from inside its progress function.
PREEMBARQUE_EXPORT int PreEmbarqueCancelRun(void)
{
    if (!ProgressCall::active(std::this_thread::get_id())) {
        ExportGuard::setLastError(
            u"PreEmbarqueCancelRun só pode ser chamada de dentro da função de progresso, durante a geração de um relatório."_s);
        return 1;
    }
    ProgressCall::requestCancel();
    return 0;
}

} // extern "C"
