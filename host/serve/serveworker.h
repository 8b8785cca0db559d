// `preembarque serve-worker`: one logged-in user's module session for `preembarque serve`,
// in a process of its own. It reads the login and then one request at a time from standard
// input and answers on standard output (workerprotocol.h); every module call is made on
// this process's one thread.
#pragma once

#include <QStringList>

int runServeWorker(const QStringList &args);
