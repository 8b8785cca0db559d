// The server's side of one session worker process (serveworker.h): starts it, sends it the
// login and requests, and hands on what it answers.
#pragma once

#include "frames.h"

#include <QJsonObject>
#include <QObject>
#include <QProcess>

class WorkerClient : public QObject
{
    Q_OBJECT
public:
    explicit WorkerClient(QObject *parent = nullptr);
    ~WorkerClient() override;

    // Starts the worker (this program's hidden command) and sends it `login`, which it
    // wipes. The worker gets the server's environment, which holds no password, on the
    // offscreen platform.
    void start(QByteArray &login);
    void send(const QJsonObject &message);
    // Asks the worker to end its session (one that does not end soon is killed) and deletes
    // this object once it has; nothing more is signalled.
    void stopAndDelete();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

Q_SIGNALS:
    void message(const QJsonObject &message);
    // The process ended: after stop(), or on its own (a crash, a failed login).
    void ended();

private:
    void readMessages();

    QProcess m_process;
    Frames::Reader m_reader;
    bool m_endedSent = false;
};
