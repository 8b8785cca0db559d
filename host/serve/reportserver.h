// The report server's routes over Qt's HTTP server module: the login and report pages,
// their script and style, login and logout, and a logged-in user's reports (ask, follow,
// cancel, open or download). Nothing else answers; no path of a request reaches the file
// system.
#pragma once

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <QUrlQuery>

class ConnectionGuard;
class SessionStore;
class UserSession;

class ReportServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // `secure`: the server answers over TLS (cookies are then Secure).
    ReportServer(SessionStore *sessions, ConnectionGuard *guard, bool secure, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void home(const QHttpServerRequest &request, QHttpServerResponder &responder);
    void asset(const QString &name, QHttpServerResponder &responder);
    void login(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void logout(const QHttpServerRequest &request, QHttpServerResponder &responder);
    void loginPage(QHttpServerResponder &responder, QHttpServerResponder::StatusCode status,
                   const QString &user, const QString &notice, QList<QPair<QByteArray, QByteArray>> extra = {});

    // reportroutes.cpp: a logged-in user's reports.
    void submit(const QHttpServerRequest &request, QHttpServerResponder &responder);
    void jobRoute(const QHttpServerRequest &request, QHttpServerResponder &responder, int id, const QString &action);

    // The request's session, or null after answering 401.
    UserSession *requireSession(const QHttpServerRequest &request, QHttpServerResponder &responder);
    // The request's form when it carries `session`'s anti-forgery token; else answers and
    // returns nothing.
    std::optional<QUrlQuery> checkedForm(const QHttpServerRequest &request, QHttpServerResponder &responder,
                                         const UserSession &session);

    SessionStore *m_sessions;
    ConnectionGuard *m_guard;
    bool m_secure;
};
