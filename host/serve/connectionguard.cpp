// Per-connection limits around Qt's HTTP server.
#include "connectionguard.h"

#include <QTimer>

namespace {

const char *const BytesProperty = "preembarque.requestBytes";

} // namespace

ConnectionGuard::ConnectionGuard(qint64 maxRequestBytes, int idleMs, QObject *parent)
    : QObject(parent), m_maxRequestBytes(maxRequestBytes), m_idleMs(idleMs)
{
}

void ConnectionGuard::watch(QTcpSocket *socket)
{
    socket->setProperty(BytesProperty, qint64(0));
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_idleMs);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start();
    connect(socket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
        idle->start();
        onReadyRead(socket);
    });
}

void ConnectionGuard::requestHandled(QTcpSocket *socket)
{
    socket->setProperty(BytesProperty, qint64(0));
}

void ConnectionGuard::onReadyRead(QTcpSocket *socket)
{
    // The HTTP server reads within a transaction: what is available now is what it has
    // not read yet.
    const qint64 bytes = socket->property(BytesProperty).toLongLong() + socket->bytesAvailable();
    socket->setProperty(BytesProperty, bytes);
    if (bytes > m_maxRequestBytes)
        refuse(socket, "413 Payload Too Large", "Pedido grande demais.\n");
}

void ConnectionGuard::refuse(QTcpSocket *socket, const QByteArray &status, const QByteArray &text)
{
    // Nothing more of this connection reaches the HTTP server, which still frees its
    // request with the socket.
    QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                  + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
    socket->disconnectFromHost();
}
