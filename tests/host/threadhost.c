/* A C host that calls the module from more than one thread, as a careless host would.
   Usage: threadhost MODULE DATABASE USER OUTDIR SCENARIO; the password comes from
   PREEMBARQUE_PASSWORD. Scenarios:
     worker-first  a worker connects; the main thread's calls are refused while the worker
                   owns the module; the worker's LibExit frees it for the main thread
     worker-ended  a worker connects and ends; the main thread's LibExit is refused
     two-threads   100 rounds of two threads connecting at once
     progress      LibExit and a nested file export from inside the progress function
   Prints one line per finding; exits 0 when every call behaved as the rule says. */
#include "module/preembarque.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static PreEmbarqueDBSyncXEFn dbSync;
static PreEmbarqueSetEmpresaFn setEmpresa;
static PreEmbarqueArquivoFn report;
static PreEmbarqueLibExitFn libExit;
static PreEmbarqueLastErrorFn lastError;
static PreEmbarqueSetProgressFn setProgress;

static char block[4096];
static const char *outdir;
static int failures;
static pthread_mutex_t printLock = PTHREAD_MUTEX_INITIALIZER;

static void fail(const char *what, const char *detail)
{
    pthread_mutex_lock(&printLock);
    printf("FAIL %s: %s\n", what, detail ? detail : "");
    ++failures;
    pthread_mutex_unlock(&printLock);
}

static void expectOk(int status, const char *what)
{
    if (status != 0)
        fail(what, lastError());
}

/* The call failed and the calling thread reads a message that begins with `opening`. */
static void expectRefused(int status, const char *what, const char *opening)
{
    if (status == 0)
        fail(what, "succeeded");
    else if (strncmp(lastError(), opening, strlen(opening)) != 0)
        fail(what, lastError());
}

static const char *const OtherThread = " só pode ser chamada pela thread que iniciou o módulo";

static int refusedForThread(const char *function)
{
    const char *message = lastError();
    const size_t n = strlen(function);
    return strncmp(message, function, n) == 0 && strncmp(message + n, OtherThread, strlen(OtherThread)) == 0;
}

/* --- worker-first and worker-ended ------------------------------------------------ */

static pthread_mutex_t stepLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t stepChanged = PTHREAD_COND_INITIALIZER;
static int step;

static void setStep(int value)
{
    pthread_mutex_lock(&stepLock);
    step = value;
    pthread_cond_broadcast(&stepChanged);
    pthread_mutex_unlock(&stepLock);
}

static void awaitStep(int value)
{
    pthread_mutex_lock(&stepLock);
    while (step < value)
        pthread_cond_wait(&stepChanged, &stepLock);
    pthread_mutex_unlock(&stepLock);
}

static void *connectingWorker(void *stayForLibExit)
{
    expectOk(dbSync(NULL, NULL, block), "worker DBSyncXE");
    setStep(1);
    if (!stayForLibExit)
        return NULL;
    awaitStep(2);
    /* The main thread's refusals are its own: this thread has failed nothing. */
    if (lastError()[0] != '\0')
        fail("worker's own last error", lastError());
    expectOk(libExit(), "worker LibExit");
    return NULL;
}

static void workerFirst(int workerStays)
{
    pthread_t worker;
    pthread_create(&worker, NULL, connectingWorker, workerStays ? (void *)1 : NULL);
    awaitStep(1);
    if (!workerStays)
        pthread_join(worker, NULL);
    expectRefused(libExit(), "main LibExit", "LibExit só pode ser chamada pela thread que iniciou o módulo");
    expectRefused(dbSync(NULL, NULL, block), "main DBSyncXE",
                  "DBSyncXE só pode ser chamada pela thread que iniciou o módulo");
    if (!workerStays)
        return;
    setStep(2);
    pthread_join(worker, NULL);
    /* Released by the worker's LibExit: the main thread may start the module now. */
    expectOk(dbSync(NULL, NULL, block), "main DBSyncXE after the worker's LibExit");
    expectOk(libExit(), "main LibExit");
}

/* --- two-threads ------------------------------------------------------------------ */

static pthread_barrier_t start;

static void *racingThread(void *unused)
{
    (void)unused;
    pthread_barrier_wait(&start);
    if (dbSync(NULL, NULL, block) != 0) {
        if (!refusedForThread("DBSyncXE"))
            fail("racing DBSyncXE", lastError());
        return NULL;
    }
    /* This thread owns the module until its LibExit: nothing may refuse it now. */
    expectOk(setEmpresa(1), "racing SetEmpresa");
    expectOk(libExit(), "racing LibExit");
    return (void *)1;
}

static void twoThreads(void)
{
    int connected = 0;
    for (int round = 0; round < 100; ++round) {
        pthread_t threads[2];
        pthread_barrier_init(&start, NULL, 2);
        for (int i = 0; i < 2; ++i)
            pthread_create(&threads[i], NULL, racingThread, NULL);
        int roundConnected = 0;
        for (int i = 0; i < 2; ++i) {
            void *result = NULL;
            pthread_join(threads[i], &result);
            roundConnected += result != NULL;
        }
        pthread_barrier_destroy(&start);
        if (roundConnected == 0)
            fail("round without a connect", "");
        connected += roundConnected;
    }
    printf("connects: %d\n", connected);
}

/* --- progress --------------------------------------------------------------------- */

static int progressCalls;
static char nestedPdf[4096];

static void onProgress(int stage, int done, int total, void *context)
{
    (void)stage;
    (void)done;
    (void)total;
    (void)context;
    if (progressCalls++ != 0)
        return;
    expectRefused(libExit(), "LibExit from the progress function",
                  "LibExit não pode ser chamada de dentro da função de progresso");
    expectRefused(report(1, "05/03/2024", 10, 0, "PDF", nestedPdf), "nested export",
                  "Ex_RControlePreEmbarqueV2Arquivo não pode ser chamada de dentro da função de progresso");
    expectRefused(setProgress(NULL, NULL), "PreEmbarqueSetProgress from the progress function",
                  "PreEmbarqueSetProgress não pode ser chamada");
}

static void progress(void)
{
    char pdf[4096];
    snprintf(pdf, sizeof pdf, "%s/progress.pdf", outdir);
    snprintf(nestedPdf, sizeof nestedPdf, "%s/nested.pdf", outdir);
    expectOk(dbSync(NULL, NULL, block), "DBSyncXE");
    expectOk(setProgress(onProgress, NULL), "PreEmbarqueSetProgress");
    expectOk(report(1, "05/03/2024", 10, 0, "PDF", pdf), "report with a meddling progress function");
    if (progressCalls < 2)
        fail("progress", "the run did not go on after the refused calls");
    FILE *written = fopen(pdf, "rb");
    if (!written)
        fail("report", "no PDF");
    else
        fclose(written);
    FILE *nested = fopen(nestedPdf, "rb");
    if (nested) {
        fclose(nested);
        fail("nested export", "wrote a file");
    }
    expectOk(setProgress(NULL, NULL), "PreEmbarqueSetProgress(NULL)");
    expectOk(libExit(), "LibExit");
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: threadhost MODULE DATABASE USER OUTDIR SCENARIO\n");
        return 2;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    void *handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        printf("FAIL load: %s\n", dlerror());
        return 1;
    }
    dbSync = (PreEmbarqueDBSyncXEFn)dlsym(handle, "DBSyncXE");
    setEmpresa = (PreEmbarqueSetEmpresaFn)dlsym(handle, "SetEmpresa");
    report = (PreEmbarqueArquivoFn)dlsym(handle, "Ex_RControlePreEmbarqueV2Arquivo");
    libExit = (PreEmbarqueLibExitFn)dlsym(handle, "LibExit");
    lastError = (PreEmbarqueLastErrorFn)dlsym(handle, "PreEmbarqueLastError");
    setProgress = (PreEmbarqueSetProgressFn)dlsym(handle, "PreEmbarqueSetProgress");
    if (!dbSync || !setEmpresa || !report || !libExit || !lastError || !setProgress) {
        printf("FAIL the module lacks an export\n");
        return 1;
    }
    const char *password = getenv("PREEMBARQUE_PASSWORD");
    snprintf(block, sizeof block, "SERVER NAME=sqlite:%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=1\r\n",
             argv[2], argv[3], password ? password : "");
    outdir = argv[4];
    const char *scenario = argv[5];
    if (strcmp(scenario, "worker-first") == 0)
        workerFirst(1);
    else if (strcmp(scenario, "worker-ended") == 0)
        workerFirst(0);
    else if (strcmp(scenario, "two-threads") == 0)
        twoThreads();
    else if (strcmp(scenario, "progress") == 0)
        progress();
    else {
        fprintf(stderr, "unknown scenario %s\n", scenario);
        return 2;
    }
    printf("%s: %s\n", scenario, failures == 0 ? "ok" : "failed");
    return failures == 0 ? 0 : 1;
}
