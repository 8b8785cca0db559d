// Starting and talking to a session worker.
#include "workerclient.h"

#include "pidfd.h"
#include "workertemplate.h"

#include <QJsonDocument>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void wipe(QByteArray &secret)
{
    // Zeroed with sodium_memzero before clear(), so the released buffer keeps no copy of the
    // login, and the zeroing is not optimised away.
    sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

// The whole of `bytes` at once on a fresh socket, which holds far more than a login may
// be: no buffer of ours keeps a copy of it.
bool sendWhole(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. MSG_DONTWAIT makes a
        // full buffer fail instead of blocking the event loop. Only EINTR is retried.
        const ssize_t sent = ::send(fd, at, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        left -= size_t(sent);
    }
    return true;
}

} // namespace

WorkerClient::WorkerClient(WorkerTemplate *factory, QObject *parent) : QObject(parent), m_template(factory)
{
    connect(&m_socket, &QLocalSocket::readyRead, this, &WorkerClient::readMessages);
    connect(&m_socket, &QLocalSocket::bytesWritten, this, &WorkerClient::closeWriteWhenSent);
    connect(&m_socket, &QLocalSocket::stateChanged, this, [this](QLocalSocket::LocalSocketState state) {
        if (state != QLocalSocket::UnconnectedState)
            return;
        // Bytes still buffered are read first, so the worker's last messages are emitted before
        // ended().
        readMessages();
        finish();
    });
}

WorkerClient::~WorkerClient()
{
    // Disconnected first, so the socket's own teardown cannot reach finish() and emit ended() from
    // an object being destroyed.
    m_socket.disconnect(this);
    if (m_pidfd >= 0) {
        if (!m_endedSent)
            pidfd_send_signal(m_pidfd, SIGKILL, nullptr, 0);
        close(m_pidfd);
    }
}

void WorkerClient::start(QByteArray &login)
{
    QByteArray framed = Frames::encode(login);
    wipe(login);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        wipe(framed);
        // Deferred through the event loop instead of emitted inside start().
        QTimer::singleShot(0, this, &WorkerClient::finish);
        return;
    }
    const bool sent = sendWhole(ends[0], framed);
    wipe(framed);
    // The socket takes this end whether or not the login went out, so a failure still shows up as
    // the socket closing and ended().
    m_socket.setSocketDescriptor(ends[0]);
    if (sent)
        m_template->spawn(ends[1], this);
    else
        close(ends[1]);  // the socket closes: the login ends
}

void WorkerClient::setProcess(int pidfd)
{
    if (m_pidfd >= 0)
        close(m_pidfd);
    m_pidfd = pidfd;
    // The session ended before the pidfd arrived, so the worker is killed at once.
    if (m_endedSent)
        kill();
}

void WorkerClient::send(const QJsonObject &message)
{
    if (m_socket.state() == QLocalSocket::ConnectedState && !m_closeWrite)
        m_socket.write(Frames::encode(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WorkerClient::stopAndDelete()
{
    // Unparented and unheard, so the parent's deletion cannot delete it mid-stop and no listener
    // hears from it again.
    setParent(nullptr);
    disconnect(this, &WorkerClient::message, nullptr, nullptr);
    disconnect(this, &WorkerClient::ended, nullptr, nullptr);
    if (m_endedSent) {
        deleteLater();
        return;
    }
    connect(this, &WorkerClient::ended, this, &QObject::deleteLater);
    send({{u"tipo"_s, u"sair"_s}});
    // A report under way stops at its next page once the socket closes (LibExit follows).
    m_closeWrite = true;
    m_socket.flush();
    // When bytes are still pending, bytesWritten calls this again until the buffer is empty.
    closeWriteWhenSent();
    // After 10 s, kill() forces ended() and with it the deletion. The timer dies with this object.
    QTimer::singleShot(10000, this, &WorkerClient::kill);
}

void WorkerClient::closeWriteWhenSent()
{
    if (m_closeWrite && m_socket.bytesToWrite() == 0 && m_socket.state() == QLocalSocket::ConnectedState)
        ::shutdown(int(m_socket.socketDescriptor()), SHUT_WR);
}

void WorkerClient::kill()
{
    if (m_pidfd >= 0)
        pidfd_send_signal(m_pidfd, SIGKILL, nullptr, 0);
    m_socket.abort();
    // abort() may already have ended the session through stateChanged; the m_endedSent check keeps
    // ended() to one emission.
    finish();
}

void WorkerClient::finish()
{
    if (m_endedSent)
        return;
    m_endedSent = true;
    Q_EMIT ended();
}

void WorkerClient::readMessages()
{
    m_reader.append(m_socket.readAll());
    while (const std::optional<QByteArray> frame = m_reader.next()) {
        const QJsonObject object = QJsonDocument::fromJson(*frame).object();
        // A frame that is not a JSON object parses to an empty object and is dropped.
        if (!object.isEmpty())
            Q_EMIT message(object);
    }
    if (m_reader.failed())
        kill();
}
