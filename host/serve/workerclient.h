// The server's side of one session worker process (sessionworker.h): asks the worker
// template for it, sends it the login and requests over the session's socket, and hands on
// what it answers.
#pragma once

#include "frames.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>

class WorkerTemplate;

class WorkerClient : public QObject
{
    Q_OBJECT
public:
    explicit WorkerClient(WorkerTemplate *factory, QObject *parent = nullptr);
    ~WorkerClient() override;

    // Sends `login`, which it wipes, on a new socket and has the template fork a worker
    // that serves it.
    void start(QByteArray &login);
    void send(const QJsonObject &message);
    // Asks the worker to end its session (one that does not end soon is killed) and deletes
    // this object once it has; nothing more is signalled.
    void stopAndDelete();
    // The worker's pidfd, from the template once the worker runs; owned from now on.
    void setProcess(int pidfd);

Q_SIGNALS:
    void message(const QJsonObject &message);
    // The session's socket closed: the worker ended after stopAndDelete() or on its own
    // (a crash, a failed login), or it never started.
    void ended();

private:
    void readMessages();
    void finish();
    void kill();
    void closeWriteWhenSent();

    WorkerTemplate *m_template;
    QLocalSocket m_socket;
    int m_pidfd = -1;
    Frames::Reader m_reader;
    bool m_endedSent = false;
    bool m_closeWrite = false;
};
