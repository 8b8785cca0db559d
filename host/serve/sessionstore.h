// The logged-in users by session token: logins checked through a new worker's DBSyncXE and
// slowed down after failures, sessions ended on logout or after the idle timeout.
#pragma once

#include "loginthrottle.h"
#include "workertemplate.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class ServiceSecrets;
class UserSession;
struct ServeOptions;

struct LoginOutcome
{
    enum class Kind {
        LoggedIn,  // `token` names the new session
        Refused,   // the module's message: wrong password, unknown user, no role...
        Invalid,   // the form itself is wrong
        Wait,      // too many failures: `waitSeconds`
        Busy,      // no more sessions now
    };
    Kind kind = Kind::Refused;
    QByteArray token;
    QString message;
    int waitSeconds = 0;
};

class SessionStore : public QObject
{
    Q_OBJECT
public:
    SessionStore(const ServeOptions &options, const ServiceSecrets &secrets, QObject *parent = nullptr);
    ~SessionStore() override;

    // The session of `token` unless it has been idle too long; its idle time starts again.
    UserSession *find(const QByteArray &token);
    // Checks `user`'s login in a worker of its own, which becomes the session's, and
    // calls `done` with the outcome (at once when the attempt is refused beforehand).
    // `password` is wiped.
    void login(const QString &user, QByteArray &password, const QString &address,
               std::function<void(const LoginOutcome &)> done);
    void logout(const QByteArray &token);

private:
    void sweep();
    void end(const QByteArray &token);

    const ServeOptions &m_options;
    const ServiceSecrets &m_secrets;
    qint64 m_idleMs;
    LoginThrottle m_throttle;
    QTemporaryDir m_files;
    QHash<QByteArray, UserSession *> m_sessions;
    // Forks each login's worker; started with the store.
    WorkerTemplate m_template;
    int m_loginsUnderWay = 0;
    int m_nextFolder = 1;
};
