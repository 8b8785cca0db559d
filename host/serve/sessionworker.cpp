// A user's session worker: DBSyncXE with the user's login on the module loaded before the
// fork, then report runs to files on request, with their progress and cancelling.
#include "sessionworker.h"

#include "../moduleloader.h"
#include "workerprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The module reads these from the environment during DBSyncXE.
const char *const RoleVariable = "PREEMBARQUE_ROLE_PASSWORD";
const char *const ServiceVariable = "PREEMBARQUE_SERVICE_PASSWORD";
// The module's message for a run stopped by PreEmbarqueCancelRun.
const QString CancelledMessage = QStringLiteral("Operação cancelada.");

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// Removes an environment variable, wiping its value first.
void wipeEnvironment(const char *name)
{
    if (char *value = std::getenv(name))
        sodium_memzero(value, std::strlen(value));
    unsetenv(name);
}

// Loops over partial reads and retries on EINTR; end of file or an error gives false, leaving
// `into` partly filled.
bool readExact(int fd, char *into, size_t size)
{
    while (size > 0) {
        const ssize_t got = read(fd, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= size_t(got);
    }
    return true;
}

} // namespace

SessionWorker::SessionWorker(ModuleLoader &module, bool loaded, int channel)
    : m_module(module), m_loaded(loaded), m_channel(channel)
{
}

// The worker owns the socket, so closing it here ends the channel to the server.
SessionWorker::~SessionWorker()
{
    close(m_channel);
}

// MSG_NOSIGNAL keeps a closed socket from raising SIGPIPE; any failed write marks the server gone
// and drops the rest of the frame.
void SessionWorker::send(const QJsonObject &message)
{
    const QByteArray bytes = Frames::encode(QJsonDocument(message).toJson(QJsonDocument::Compact));
    const char *at = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::send(m_channel, at, left, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_serverGone = true;
            return;
        }
        at += written;
        left -= size_t(written);
    }
}

// Reads at most one 4096-byte chunk per call. Cancel frames are acted on here, not queued, because
// during a report this runs from the progress callback while the main loop is blocked. No data, or
// an interrupted poll, still counts as success.
bool SessionWorker::readAvailable(bool wait)
{
    if (m_serverGone)
        return false;
    pollfd in{m_channel, POLLIN, 0};
    const int ready = poll(&in, 1, wait ? -1 : 0);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char buffer[4096];
    const ssize_t got = read(m_channel, buffer, sizeof buffer);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0) {
        m_serverGone = true;
        return false;
    }
    m_reader.append(buffer, got);
    while (const std::optional<QByteArray> frame = m_reader.next()) {
        const QJsonObject message = QJsonDocument::fromJson(*frame).object();
        if (message.value(u"tipo"_s).toString() == u"cancelar"_s) {
            cancel(message.value(u"id"_s).toInt());
            continue;
        }
        m_pending.append(message);
    }
    // A malformed frame stream is treated like a closed socket.
    if (m_reader.failed())
        m_serverGone = true;
    return !m_serverGone;
}

// A cancel is matched first against the running report, then against requests still queued.
void SessionWorker::cancel(int id)
{
    if (id == m_running && m_running >= 0) {
        // Only from inside the progress function, where this runs during a report.
        m_module.CancelRun();
        return;
    }
    // A cancel read together with its report's request: that report never starts.
    const auto queued = std::find_if(m_pending.begin(), m_pending.end(), [id](const QJsonObject &m) {
        return m.value(u"tipo"_s).toString() == u"relatorio"_s && m.value(u"id"_s).toInt() == id;
    });
    if (queued == m_pending.end())
        return;  // its run has ended: nothing left to stop
    m_pending.erase(queued);
    send({{u"tipo"_s, u"fim"_s}, {u"id"_s, id}, {u"ok"_s, false}, {u"cancelado"_s, true},
          {u"mensagem"_s, CancelledMessage}});
}

// Blocks on the socket until at least one request is queued.
std::optional<QJsonObject> SessionWorker::nextRequest()
{
    while (m_pending.isEmpty())
        if (!readAvailable(true))
            return std::nullopt;
    return m_pending.takeFirst();
}

// Progress is sent at most every 100 ms, except the final call of each stage. For example, stage 1
// with total 0 is throttled, and stage 2 with done equal to total always goes. The non-blocking
// read lets cancels arrive mid-run.
void SessionWorker::onProgress(int stage, int done, int total, void *self)
{
    auto *w = static_cast<SessionWorker *>(self);
    // Every page would flood the socket on long reports; the last layout call carries the
    // count, so it always goes.
    const bool last = (stage == 1 && total > 0) || (stage == 2 && done == total);
    if (last || !w->m_sinceProgress.isValid() || w->m_sinceProgress.elapsed() >= 100) {
        w->send({{u"tipo"_s, u"progresso"_s}, {u"id"_s, w->m_running}, {u"etapa"_s, stage},
                 {u"feitas"_s, done}, {u"total"_s, total}});
        w->m_sinceProgress.start();
    }
    if (!w->readAvailable(false) && w->m_running >= 0)
        w->m_module.CancelRun();  // nobody is left to read the report
}

// The login is a 4-byte big-endian length followed by packed fields; bytes 00 00 01 00 give 256,
// and anything above 64 KiB is refused.
bool SessionWorker::login()
{
    char lengthBytes[4];
    if (!readExact(m_channel, lengthBytes, 4))
        return false;
    const quint32 length = (quint32(quint8(lengthBytes[0])) << 24) | (quint32(quint8(lengthBytes[1])) << 16)
                           | (quint32(quint8(lengthBytes[2])) << 8) | quint32(quint8(lengthBytes[3]));
    if (length > 64 * 1024)
        return false;
    QByteArray packed(qsizetype(length), '\0');
    if (!readExact(m_channel, packed.data(), length)) {
        wipe(packed);
        return false;
    }
    std::optional<QList<QByteArray>> fields = Frames::unpackFields(packed);
    wipe(packed);
    if (!fields || fields->size() != WorkerProtocol::LoginFieldCount) {
        if (fields)
            for (QByteArray &f : *fields)
                wipe(f);
        return false;
    }
    QByteArray &server = (*fields)[0];
    QByteArray &user = (*fields)[1];
    QByteArray &password = (*fields)[2];
    QByteArray &role = (*fields)[3];
    QByteArray &service = (*fields)[4];
    // The module reads these two from the environment; they leave it once the session is set up.
    if (!role.isEmpty())
        setenv(RoleVariable, role.constData(), 1);
    if (!service.isEmpty())
        setenv(ServiceVariable, service.constData(), 1);
    QString failure;
    int status = 1;
    // With the module not loaded, the login fails with the loader's error and no database call is
    // made.
    if (!m_loaded) {
        failure = m_module.errorString();
    } else {
        // The reserve exceeds the 37 bytes of key text, so the appends never reallocate and leave
        // no stray copy of the password.
        QByteArray block;
        block.reserve(server.size() + user.size() + password.size() + 64);
        block.append("SERVER NAME=").append(server).append("\r\nUSER NAME=").append(user);
        block.append("\r\nPASSWORD=").append(password).append("\r\n");
        status = m_module.DBSyncXE(nullptr, nullptr, block.constData());
        wipe(block);
        if (status != 0)
            failure = m_module.lastError();
    }
    // The variables are wiped whether or not the login succeeded, before any answer is sent.
    wipeEnvironment(RoleVariable);
    wipeEnvironment(ServiceVariable);
    for (QByteArray &f : *fields)
        wipe(f);
    // A failed login makes run() skip the request loop and exit with 1.
    if (status != 0) {
        send({{u"tipo"_s, u"entrada"_s}, {u"ok"_s, false}, {u"mensagem"_s, failure}});
        return false;
    }

    QJsonObject answer{{u"tipo"_s, u"entrada"_s}, {u"ok"_s, true}};
    const struct
    {
        int list;
        QString name;
    } lists[] = {{1, u"empresas"_s}, {2, u"destinos"_s}};
    // List 1 is companies and list 2 destinations; only the company list carries a preselected
    // position.
    for (const auto &l : lists) {
        const char *const *codes = nullptr;
        const char *const *texts = nullptr;
        int count = 0;
        int preselected = -1;
        // Any list failure turns the whole login into a refusal.
        if (m_module.Lista(l.list, &codes, &texts, &count, &preselected) != 0) {
            send({{u"tipo"_s, u"entrada"_s}, {u"ok"_s, false}, {u"mensagem"_s, m_module.lastError()}});
            return false;
        }
        QJsonArray rows;
        for (int i = 0; i < count; ++i)
            rows.append(QJsonArray{QString::fromLocal8Bit(codes[i]), QString::fromLocal8Bit(texts[i])});
        answer.insert(l.name, rows);
        if (l.list == 1)
            answer.insert(u"padrao"_s, preselected);
    }
    send(answer);
    return true;
}

// m_running is set before the run so cancel() and onProgress can match the id. Invalidating the
// timer lets the first progress call go out at once.
void SessionWorker::runReport(const QJsonObject &request)
{
    m_running = request.value(u"id"_s).toInt();
    m_sinceProgress.invalidate();
    const QByteArray date = request.value(u"data"_s).toString().toLocal8Bit();
    const QByteArray device = request.value(u"dispositivo"_s).toString().toLocal8Bit();
    const QByteArray file = request.value(u"arquivo"_s).toString().toLocal8Bit();
    m_module.SetProgress(&SessionWorker::onProgress, this);
    const int status = m_module.Ex_RControlePreEmbarqueV2Arquivo(
        request.value(u"empresa"_s).toDouble(), date.constData(), request.value(u"destino"_s).toDouble(),
        request.value(u"pedido"_s).toDouble(), device.constData(), file.constData());
    // The callback is unregistered before the answer, so no progress for this id follows its
    // "fim".
    m_module.SetProgress(nullptr, nullptr);
    QJsonObject answer{{u"tipo"_s, u"fim"_s}, {u"id"_s, m_running}, {u"ok"_s, status == 0}};
    if (status == 0) {
        int empty = 0;
        int pages = 0;
        m_module.LastReport(&empty, &pages);
        answer.insert(u"vazio"_s, empty != 0);
        answer.insert(u"paginas"_s, pages);
    } else {
        const QString message = m_module.lastError();
        answer.insert(u"mensagem"_s, message);
        // A cancelled run is recognised only by the module's message text equalling
        // CancelledMessage.
        answer.insert(u"cancelado"_s, message == CancelledMessage);
    }
    // Reset before sending, so a cancel read afterwards finds no running report.
    m_running = -1;
    send(answer);
}

// LibExit runs even when the login failed. The exit code is 0 only for a session that logged in.
int SessionWorker::run()
{
    const bool loggedIn = login();
    if (loggedIn) {
        while (const std::optional<QJsonObject> request = nextRequest()) {
            const QString kind = request->value(u"tipo"_s).toString();
            if (kind == u"sair"_s)
                break;
            if (kind == u"relatorio"_s)
                runReport(*request);
            // A cancel that arrives after its run has ended has nothing left to stop.
        }
    }
    if (m_module.LibExit)
        m_module.LibExit();
    return loggedIn ? 0 : 1;
}
