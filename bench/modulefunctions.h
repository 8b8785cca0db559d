// The module's C interface, loaded as a host loads it (PREEMBARQUE_MODULE_PATH), for the
// benchmarks that time whole report runs.
#pragma once

#include "benchreport.h"
#include "demoday.h"
#include "common/moduleerror.h"
#include "module/preembarque.h"

#include <QByteArray>
#include <QString>
#include <dlfcn.h>

struct ModuleFunctions
{
    PreEmbarqueDBSyncXEFn dbSync = nullptr;
    PreEmbarqueArquivoFn write = nullptr;
    PreEmbarqueLastErrorFn lastError = nullptr;

    ModuleFunctions()
    {
        void *module = dlopen(PREEMBARQUE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            throw ModuleError(QString::fromLocal8Bit(dlerror()));
        dbSync = reinterpret_cast<PreEmbarqueDBSyncXEFn>(dlsym(module, "DBSyncXE"));
        write = reinterpret_cast<PreEmbarqueArquivoFn>(dlsym(module, "Ex_RControlePreEmbarqueV2Arquivo"));
        lastError = reinterpret_cast<PreEmbarqueLastErrorFn>(dlsym(module, "PreEmbarqueLastError"));
    }
    // Connects as user "demo" (PREEMBARQUE_PASSWORD) with the day's company as default.
    void connect(const QString &path, const Day &day) const
    {
        const QByteArray block = "SERVER NAME=sqlite:" + path.toLocal8Bit() + "\r\nUSER NAME=demo\r\nPASSWORD="
                                 + qgetenv("PREEMBARQUE_PASSWORD") + "\r\nDEFAULT COMPANY="
                                 + QByteArray::number(day.company) + "\r\n";
        if (dbSync(nullptr, nullptr, block.constData()) != 0)
            throw ModuleError(QString::fromLocal8Bit(lastError()));
    }
    // Seconds of one report written to `file` by `device`.
    double run(const Day &day, const char *device, const QString &file) const
    {
        const QByteArray date = day.date.toLatin1();
        Stopwatch clock;
        if (write(day.company, date.constData(), day.destination, 0, device, file.toLocal8Bit().constData()) != 0)
            throw ModuleError(QString::fromLocal8Bit(lastError()));
        return clock.seconds();
    }
};
