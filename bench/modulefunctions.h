// The module's C interface, loaded as a host loads it (ModuleLoader, PREEMBARQUE_MODULE_PATH),
// for the benchmarks that time whole report runs.
#pragma once

#include "benchreport.h"
#include "demoday.h"
#include "common/moduleerror.h"
#include "moduleloader.h"

#include <QByteArray>
#include <QString>

struct ModuleFunctions
{
    ModuleLoader module;

    ModuleFunctions()
    {
        if (!module.load(QStringLiteral(PREEMBARQUE_MODULE_PATH)))
            throw ModuleError(module.errorString());
    }
    // Connects as user "demo" (PREEMBARQUE_PASSWORD) with the day's company as default.
    void connect(const QString &path, const Day &day) const
    {
        const QByteArray block = "SERVER NAME=sqlite:" + path.toLocal8Bit() + "\r\nUSER NAME=demo\r\nPASSWORD="
                                 + qgetenv("PREEMBARQUE_PASSWORD") + "\r\nDEFAULT COMPANY="
                                 + QByteArray::number(day.company) + "\r\n";
        if (module.DBSyncXE(nullptr, nullptr, block.constData()) != 0)
            throw ModuleError(module.lastError());
    }
    // Seconds of one report written to `file` by `device`.
    double run(const Day &day, const char *device, const QString &file) const
    {
        const QByteArray date = day.date.toLatin1();
        Stopwatch clock;
        if (module.Ex_RControlePreEmbarqueV2Arquivo(day.company, date.constData(), day.destination, 0, device,
                                                    file.toLocal8Bit().constData())
            != 0)
            throw ModuleError(module.lastError());
        return clock.seconds();
    }
};
