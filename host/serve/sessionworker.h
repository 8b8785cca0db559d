// One logged-in user's module session in a process of its own, forked by the worker template
// (serveworker.h): it reads the login and then one request at a time from its socket to the
// server and answers on the same socket (workerprotocol.h); every module call is made on this
// process's one thread.
#pragma once

#include "frames.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>

#include <optional>

class ModuleLoader;

class SessionWorker
{
public:
    // `module` was loaded before the fork; when `loaded` is false its errorString() is what
    // the login answers. `channel` is the session's socket, owned from now on.
    SessionWorker(ModuleLoader &module, bool loaded, int channel);
    ~SessionWorker();
    SessionWorker(const SessionWorker &) = delete;
    SessionWorker &operator=(const SessionWorker &) = delete;

    // Serves the session until the server ends it; returns the process's exit code.
    int run();

private:
    bool login();
    void runReport(const QJsonObject &request);
    // Stops report `id`: the one running, or one whose request has not been started.
    void cancel(int id);
    void send(const QJsonObject &message);
    // The next request, waiting for it; nothing once the server has gone.
    std::optional<QJsonObject> nextRequest();
    // Reads what the server has sent, waiting when `wait`; false once it has gone.
    bool readAvailable(bool wait);
    static void onProgress(int stage, int done, int total, void *self);

    ModuleLoader &m_module;
    bool m_loaded;
    int m_channel;
    Frames::Reader m_reader;
    QList<QJsonObject> m_pending;
    bool m_serverGone = false;
    int m_running = -1;  // the id of the report being made
    QElapsedTimer m_sinceProgress;
};
