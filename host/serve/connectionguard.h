// What the HTTP server module of Qt 6.4 leaves to its user, per connection: a limit on the
// bytes of one request (it buffers any body whole, of any size) and an end for idle
// connections.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

class QTimer;

class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    // `maxRequestBytes`: the most one request may send, its head included; `idleMs`: how
    // long a connection may pass with nothing read or written.
    ConnectionGuard(qint64 maxRequestBytes, int idleMs, QObject *parent = nullptr);

    // Watches `socket`; call before the HTTP server connects to it, so the guard reads first.
    void watch(QTcpSocket *socket);
    // A whole request of `socket` has reached its handler: the count starts again.
    void requestHandled(QTcpSocket *socket);

private:
    struct State;
    void onReadyRead(QTcpSocket *socket);
    // Answers `status` with a short text and closes, with nothing more read.
    static void refuse(QTcpSocket *socket, const QByteArray &status, const QByteArray &text);

    qint64 m_maxRequestBytes;
    int m_idleMs;
};

// A TCP (or TLS) server whose connections the guard watches before the HTTP server sees them.
template<typename Server>
class GuardedServer : public Server
{
public:
    GuardedServer(ConnectionGuard *guard, QObject *parent = nullptr) : Server(parent), m_guard(guard) {}

    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = Server::nextPendingConnection();
        if (socket)
            m_guard->watch(socket);
        return socket;
    }

private:
    ConnectionGuard *m_guard;
};
