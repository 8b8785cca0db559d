/* A report host written in C, as such hosts commonly are: it loads the module each time a
   report is asked for and unloads it afterwards (load, DBSyncXE, report, LibExit, unload).
   Usage: reloadhost MODULE DATABASE USER OUTDIR CYCLES; the password comes from
   PREEMBARQUE_PASSWORD. Prints one line per cycle; exits 0 when every cycle worked. The
   module takes PREEMBARQUE_ROLE_PASSWORD and PREEMBARQUE_SERVICE_PASSWORD out of the
   environment when it is loaded: a child the host starts afterwards never sees them, and
   every later cycle still connects. */
#include "module/preembarque.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

static int cycle(const char *module, const char *block, const char *pdf, int n)
{
    void *handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        printf("cycle %d: load failed: %s\n", n, dlerror());
        return 1;
    }
    PreEmbarqueDBSyncXEFn dbSync = (PreEmbarqueDBSyncXEFn)dlsym(handle, "DBSyncXE");
    PreEmbarqueArquivoFn report = (PreEmbarqueArquivoFn)dlsym(handle, "Ex_RControlePreEmbarqueV2Arquivo");
    PreEmbarqueLibExitFn libExit = (PreEmbarqueLibExitFn)dlsym(handle, "LibExit");
    PreEmbarqueLastErrorFn lastError = (PreEmbarqueLastErrorFn)dlsym(handle, "PreEmbarqueLastError");
    int failed = 1;
    /* The shell fails when either variable reached it. */
    const int childSawSecrets =
        system("test -z \"${PREEMBARQUE_ROLE_PASSWORD+set}${PREEMBARQUE_SERVICE_PASSWORD+set}\"") != 0;
    if (getenv("PREEMBARQUE_ROLE_PASSWORD") || getenv("PREEMBARQUE_SERVICE_PASSWORD") || childSawSecrets)
        printf("cycle %d: the secrets are still in the environment\n", n);
    else if (!dbSync || !report || !libExit || !lastError)
        printf("cycle %d: the module lacks an export\n", n);
    else if (dbSync(NULL, NULL, block) != 0)
        printf("cycle %d: DBSyncXE failed: %s\n", n, lastError());
    else if (report(1, "05/03/2024", 10, 0, "PDF", pdf) != 0)
        printf("cycle %d: report failed: %s\n", n, lastError());
    else if (libExit() != 0)
        printf("cycle %d: LibExit failed: %s\n", n, lastError());
    else
        failed = 0;
    if (!failed)
        printf("cycle %d: ok\n", n);
    else if (libExit)
        libExit();
    dlclose(handle);
    return failed;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: reloadhost MODULE DATABASE USER OUTDIR CYCLES\n");
        return 2;
    }
    const char *password = getenv("PREEMBARQUE_PASSWORD");
    char block[4096];
    snprintf(block, sizeof block, "SERVER NAME=sqlite:%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=1\r\n",
             argv[2], argv[3], password ? password : "");
    int failures = 0;
    const int cycles = atoi(argv[5]);
    for (int n = 1; n <= cycles; ++n) {
        char pdf[4096];
        snprintf(pdf, sizeof pdf, "%s/cycle-%d.pdf", argv[4], n);
        failures += cycle(argv[1], block, pdf, n);
    }
    return failures == 0 ? 0 : 1;
}
