// Loads libpreembarque.so at run time and resolves its C interface, as any host does: the
// host program, the end-to-end tests and the benchmarks all load the module through it.
#pragma once

#include "module/preembarque.h"

#include <QString>

class ModuleLoader
{
public:
    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    // $PREEMBARQUE_MODULE (or --module) when set, else ../lib/libpreembarque.so.N beside
    // this program when it exists, else libpreembarque.so.N through the library search.
    static QString defaultPath();

    // Loads the library at defaultPath() for the rest of the process, so that it takes its
    // secrets out of the environment at once; a failure is left to load() to report.
    static void preload();

    // Loads the library and resolves every export; false with errorString() on failure.
    bool load(const QString &path = defaultPath());
    // Releases the library handle, as the destructor does; the functions are not called
    // after it. False when the system refuses, with errorString(); true when nothing is loaded.
    bool unload();
    QString errorString() const { return m_error; }

    PreEmbarqueDBSyncXEFn DBSyncXE = nullptr;
    PreEmbarqueSetEmpresaFn SetEmpresa = nullptr;
    PreEmbarqueExFn Ex_F_RControlePreEmbarqueV2 = nullptr;
    PreEmbarqueLibExitFn LibExit = nullptr;
    PreEmbarqueLastErrorFn LastError = nullptr;
    PreEmbarqueArquivoFn Ex_RControlePreEmbarqueV2Arquivo = nullptr;
    PreEmbarqueImprimeFn Ex_RControlePreEmbarqueV2Imprime = nullptr;
    PreEmbarqueVisualizaFn Ex_RControlePreEmbarqueV2Visualiza = nullptr;
    PreEmbarquePesquisaFn Ex_PesquisaGlobal7 = nullptr;
    PreEmbarquePesquisaReportFn Ex_PesquisaGlobal7Report = nullptr;
    PreEmbarquePesquisaKvFn Ex_PesquisaKv = nullptr;
    PreEmbarqueLastReportFn LastReport = nullptr;
    PreEmbarqueLastReportCutFn LastReportCut = nullptr;
    PreEmbarqueSetProgressFn SetProgress = nullptr;
    PreEmbarqueListaFn Lista = nullptr;
    PreEmbarqueCancelRunFn CancelRun = nullptr;

    // The module's message for its last failure.
    QString lastError() const;

private:
    void *m_handle = nullptr;
    QString m_error;
};
