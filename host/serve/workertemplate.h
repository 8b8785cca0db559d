// The server's side of the worker template (serveworker.h): starts it with the server, hands
// it each new session's socket, passes the session worker's pidfd on to its WorkerClient,
// and starts it again on the next login when it has ended.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QProcess;
class QSocketNotifier;
class WorkerClient;

class WorkerTemplate : public QObject
{
    Q_OBJECT
public:
    explicit WorkerTemplate(QObject *parent = nullptr);
    // Closes the control socket, which ends the template; the session workers end with
    // their sessions.
    ~WorkerTemplate() override;

    // Asks for a session worker that serves `channel` (closed here in every case); `client`
    // gets its pidfd once it runs. When none can start, `channel` simply closes, which
    // ends the client's session.
    void spawn(int channel, WorkerClient *client);

private:
    bool ensureRunning();
    void readAnswers();
    // The template has ended: the requests it had not answered fail through their sockets.
    void lost();

    QProcess *m_process = nullptr;
    int m_control = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint64 m_lastRequest = 0;
    QHash<quint64, QPointer<WorkerClient>> m_pending;
};
