// Run-time loading of the report module.
#include "moduleloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

ModuleLoader::~ModuleLoader()
{
    unload();
}

// Loading with nothing loaded counts as success.
bool ModuleLoader::unload()
{
    if (!m_handle)
        return true;
    const bool closed = dlclose(m_handle) == 0;
    if (!closed)
        m_error = QString::fromLocal8Bit(dlerror());
    // The handle is cleared even when dlclose fails, so a second unload() or the destructor never
    // closes it twice.
    m_handle = nullptr;
    return closed;
}

QString ModuleLoader::defaultPath()
{
    // A configured path wins even if no file is there; load() then reports the dlopen failure.
    const QString configured = qEnvironmentVariable("PREEMBARQUE_MODULE");
    if (!configured.isEmpty())
        return configured;
    // A program run from the build tree (or installed beside its lib/) takes the module
    // next to it; an installed one finds it where the system finds libraries.
    const QString soname = QStringLiteral(PREEMBARQUE_SONAME);
    const QString exe = QFile::symLinkTarget(u"/proc/self/exe"_s);
    // The program is expected in a bin folder, so /opt/x/bin/preembarque gives /opt/x/lib/
    // followed by the soname.
    const QString beside = QDir(QFileInfo(exe).absolutePath()).filePath(u"../lib/"_s + soname);
    // A bare soname contains no slash, so dlopen searches the system's library path for it.
    return QFileInfo::exists(beside) ? beside : soname;
}

// The handle is discarded and any failure is ignored; a later load() of the same path opens the
// same mapped library again.
void ModuleLoader::preload()
{
    // Never closed: the module stays mapped after dlclose anyway.
    dlopen(QFile::encodeName(defaultPath()).constData(), RTLD_NOW | RTLD_LOCAL);
}

bool ModuleLoader::load(const QString &path)
{
    // Loading again releases the previous handle first. m_error is cleared so that resolve records
    // only this load's first missing export.
    unload();
    m_error.clear();
    // RTLD_NOW binds every undefined symbol of the library at once, so a missing dependency fails
    // here rather than at its first call.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = u"Não foi possível carregar o módulo do relatório: "_s + QString::fromLocal8Bit(dlerror());
        return false;
    }
    const auto resolve = [this](const char *name) -> void * {
        void *symbol = dlsym(m_handle, name);
        // Only the first missing name is recorded. The other exports are still resolved, and any
        // that are missing stay null.
        if (!symbol && m_error.isEmpty())
            m_error = u"O módulo do relatório não exporta %1."_s.arg(QLatin1StringView(name));
        return symbol;
    };
    DBSyncXE = reinterpret_cast<PreEmbarqueDBSyncXEFn>(resolve("DBSyncXE"));
    SetEmpresa = reinterpret_cast<PreEmbarqueSetEmpresaFn>(resolve("SetEmpresa"));
    Ex_F_RControlePreEmbarqueV2 = reinterpret_cast<PreEmbarqueExFn>(resolve("Ex_F_RControlePreEmbarqueV2"));
    LibExit = reinterpret_cast<PreEmbarqueLibExitFn>(resolve("LibExit"));
    LastError = reinterpret_cast<PreEmbarqueLastErrorFn>(resolve("PreEmbarqueLastError"));
    Ex_RControlePreEmbarqueV2Arquivo =
        reinterpret_cast<PreEmbarqueArquivoFn>(resolve("Ex_RControlePreEmbarqueV2Arquivo"));
    Ex_RControlePreEmbarqueV2Imprime =
        reinterpret_cast<PreEmbarqueImprimeFn>(resolve("Ex_RControlePreEmbarqueV2Imprime"));
    Ex_RControlePreEmbarqueV2Visualiza =
        reinterpret_cast<PreEmbarqueVisualizaFn>(resolve("Ex_RControlePreEmbarqueV2Visualiza"));
    Ex_PesquisaGlobal7 = reinterpret_cast<PreEmbarquePesquisaFn>(resolve("Ex_PesquisaGlobal7"));
    Ex_PesquisaGlobal7Report =
        reinterpret_cast<PreEmbarquePesquisaReportFn>(resolve("Ex_PesquisaGlobal7Report"));
    Ex_PesquisaKv = reinterpret_cast<PreEmbarquePesquisaKvFn>(resolve("Ex_PesquisaKv"));
    LastReport = reinterpret_cast<PreEmbarqueLastReportFn>(resolve("PreEmbarqueLastReport"));
    LastReportCut = reinterpret_cast<PreEmbarqueLastReportCutFn>(resolve("PreEmbarqueLastReportCut"));
    SetProgress = reinterpret_cast<PreEmbarqueSetProgressFn>(resolve("PreEmbarqueSetProgress"));
    Lista = reinterpret_cast<PreEmbarqueListaFn>(resolve("Ex_RControlePreEmbarqueV2Lista"));
    CancelRun = reinterpret_cast<PreEmbarqueCancelRunFn>(resolve("PreEmbarqueCancelRun"));
    // Success needs every export to be found. All the pointers come from this handle and must not
    // be called after unload().
    return m_error.isEmpty();
}

QString ModuleLoader::lastError() const
{
    // When the library is not loaded or lacks the export, the result is an empty text.
    return LastError ? QString::fromLocal8Bit(LastError()) : QString();
}
