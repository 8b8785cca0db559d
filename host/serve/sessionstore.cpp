// Logins and sessions.
#include "sessionstore.h"

#include "frames.h"
#include "serveoptions.h"
#include "servicesecrets.h"
#include "sessiontoken.h"
#include "usersession.h"
#include "workerclient.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QTimer>

#include <sodium.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A plant database that does not answer a login within this time is given up on.
constexpr int LoginTimeoutMs = 60000;

// Each row is read as a two-element array of code and text; a row with fewer elements gives empty
// strings for the missing ones rather than failing.
QList<ListEntry> entries(const QJsonArray &rows)
{
    QList<ListEntry> list;
    for (const QJsonValue &row : rows) {
        const QJsonArray pair = row.toArray();
        list.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return list;
}

// Zeroes the bytes before clear() releases the buffer, so the password does not stay in freed
// memory.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// QChar::Other_Control covers the C0 and C1 controls, so CR, LF and tab in a user name are all
// caught here.
bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

// The sweep period is a quarter of the idle timeout, clamped to 200 ms to 30 s: 30 idle minutes
// give 1,800,000 / 4 = 450,000 ms, which is clamped to 30,000; 0 minutes give 0, which is raised
// to 200.
SessionStore::SessionStore(const ServeOptions &options, const ServiceSecrets &secrets, QObject *parent)
    : QObject(parent), m_options(options), m_secrets(secrets), m_idleMs(qint64(options.idleMinutes * 60000)),
      m_throttle(options.loginDelaySeconds), m_files(QDir::tempPath() + u"/preembarque-serve-XXXXXX"_s)
{
    auto *sweeper = new QTimer(this);
    connect(sweeper, &QTimer::timeout, this, &SessionStore::sweep);
    sweeper->start(int(std::clamp<qint64>(m_idleMs / 4, 200, 30000)));
}

// Deletes at once rather than later; sessions already ended were taken out of the hash by end(),
// so none is deleted twice.
SessionStore::~SessionStore()
{
    qDeleteAll(m_sessions);
}

// The sweeper only runs periodically, so an expired session found between sweeps is ended here
// rather than revived by touch().
UserSession *SessionStore::find(const QByteArray &token)
{
    UserSession *session = m_sessions.value(token);
    if (!session)
        return nullptr;
    if (session->idleMs() >= m_idleMs) {
        end(token);
        return nullptr;
    }
    session->touch();
    return session;
}

// Works on a copy of the keys because end() removes entries from the hash during the loop.
void SessionStore::sweep()
{
    const QList<QByteArray> tokens = m_sessions.keys();
    for (const QByteArray &token : tokens)
        if (m_sessions.value(token)->idleMs() >= m_idleMs)
            end(token);
}

// deleteLater because end() can run from the session's own workerLost signal, while the session is
// still emitting it.
void SessionStore::end(const QByteArray &token)
{
    if (UserSession *session = m_sessions.take(token))
        session->deleteLater();
}

void SessionStore::logout(const QByteArray &token)
{
    end(token);
}

void SessionStore::login(const QString &user, QByteArray &password, const QString &address,
                         std::function<void(const LoginOutcome &)> done)
{
    // Every refusal wipes the password and calls `done` synchronously, before login() returns.
    const auto refuse = [&](LoginOutcome::Kind kind, const QString &message, int wait = 0) {
        wipe(password);
        done({kind, {}, message, wait});
    };
    if (user.isEmpty() || password.isEmpty())
        return refuse(LoginOutcome::Kind::Invalid, u"Informe o usuário e a senha."_s);
    // Each value becomes one line of the connection block.
    if (user.size() > 128 || password.size() > 1024 || hasControl(user) || password.contains('\r')
        || password.contains('\n'))
        return refuse(LoginOutcome::Kind::Invalid, u"O usuário e a senha não podem conter quebras de linha nem "
                                                    u"caracteres de controle."_s);
    // The throttle is keyed by both user and address; the per-user pending check below allows one
    // login per user in flight.
    if (const int wait = m_throttle.secondsToWait(user, address); wait > 0)
        return refuse(LoginOutcome::Kind::Wait,
                      u"Muitas tentativas de entrada recusadas. Tente de novo em %1 segundos."_s.arg(wait), wait);
    if (m_throttle.isPending(user))
        return refuse(LoginOutcome::Kind::Wait, u"Uma entrada deste usuário já está sendo verificada."_s, 1);
    // Logins still waiting for their worker count against maxSessions, so concurrent attempts
    // cannot overshoot the limit.
    if (m_sessions.size() + m_loginsUnderWay >= m_options.maxSessions)
        return refuse(LoginOutcome::Kind::Busy,
                      u"O servidor do relatório atingiu o limite de usuários conectados. Tente mais tarde."_s);

    auto *worker = new WorkerClient(&m_template, this);
    m_throttle.begin(user);
    ++m_loginsUnderWay;
    // Answered once: by the worker's first message, its end, or the timeout.
    auto answered = std::make_shared<bool>(false);
    // Runs once only, thanks to the shared flag. Only a refusal by the module counts as a failed
    // attempt; a worker that ends or times out does not slow the user down.
    auto finish = [this, worker, user, address, done, answered](LoginOutcome outcome, bool countsAsFailure) {
        if (*answered)
            return;
        *answered = true;
        --m_loginsUnderWay;
        m_throttle.ended(user);
        // Cuts every connection from the worker to this store, so from here on its messages reach
        // only the UserSession that now holds it.
        worker->disconnect(this);
        if (outcome.kind == LoginOutcome::Kind::LoggedIn) {
            m_throttle.succeeded(user, address);
        } else {
            if (countsAsFailure)
                m_throttle.failed(user, address);
            worker->stopAndDelete();
        }
        done(outcome);
    };
    // Only the first "entrada" message settles the login; any other kind of message is ignored
    // here.
    connect(worker, &WorkerClient::message, this, [this, worker, user, finish](const QJsonObject &m) {
        if (m.value(u"tipo"_s).toString() != u"entrada"_s)
            return;
        if (!m.value(u"ok"_s).toBool()) {
            finish({LoginOutcome::Kind::Refused, {}, m.value(u"mensagem"_s).toString()}, true);
            return;
        }
        SessionLists lists{entries(m.value(u"empresas"_s).toArray()), entries(m.value(u"destinos"_s).toArray()),
                           m.value(u"padrao"_s).toInt(-1)};
        // One numbered folder per session inside the store's temporary directory, readable only by
        // the owner.
        const QString folder = m_files.filePath(u"sessao-%1"_s.arg(m_nextFolder++));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto *session = new UserSession(user, worker, std::move(lists), folder, this);
        const QByteArray token = SessionToken::create();
        m_sessions.insert(token, session);
        // A session whose worker dies is ended and deleted; its destructor removes the folder.
        connect(session, &UserSession::workerLost, this, [this, token] { end(token); });
        finish({LoginOutcome::Kind::LoggedIn, token, {}}, false);
    });
    connect(worker, &WorkerClient::ended, this, [finish] {
        finish({LoginOutcome::Kind::Refused, {}, u"A sessão do relatório terminou antes de entrar no banco."_s}, false);
    });
    // The timer's context is the worker, so a deleted worker cancels it; once answered, a late
    // timeout returns at once.
    QTimer::singleShot(LoginTimeoutMs, worker, [finish] {
        finish({LoginOutcome::Kind::Refused, {}, u"O banco da planta não respondeu à entrada a tempo."_s}, false);
    });

    // The field order is server, user, password, role password, service password;
    // SessionWorker::login reads them in this order.
    QByteArray userBytes = user.toLocal8Bit();
    QByteArray login = Frames::packFields(
        {m_options.server.toLocal8Bit(), userBytes, password, m_secrets.rolePassword(), m_secrets.servicePassword()});
    wipe(password);
    // `password` is already wiped here; only the packed copy goes to the worker.
    worker->start(login);
}
