// `preembarque serve-worker`: the worker template of `preembarque serve`. It loads the module
// once, then forks one session worker (sessionworker.h) per login the server hands it.
#pragma once

#include <QStringList>

int runServeWorker(const QStringList &args);
