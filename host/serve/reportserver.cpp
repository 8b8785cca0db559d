// Routing, the pages, login and logout.
#include "reportserver.h"

#include "connectionguard.h"
#include "httpreply.h"
#include "sessionstore.h"
#include "sessiontoken.h"
#include "usersession.h"
#include "webpages.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>

using namespace Qt::StringLiterals;
using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

namespace {

// The session cookie holds a logged-in user's session token. The login cookie holds the token of
// the login form last shown, and it is cleared once a login succeeds.
const QByteArray SessionCookie = "preembarque_sessao";
const QByteArray LoginCookie = "preembarque_entrada";

// The address failed logins are counted for: an IPv4 peer seen through an IPv6 socket
// counts as itself.
QString peer(const QHttpServerRequest &request)
{
    const QHostAddress address = request.remoteAddress();
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

// Answers 405 with an Allow header naming the one method the path accepts.
void methodNotAllowed(QHttpServerResponder &responder, const QByteArray &allowed)
{
    HttpReply::send(responder, Status::MethodNotAllowed, "text/plain; charset=utf-8", "Método não permitido.\n",
                    {{"Allow", allowed}});
}

void notFound(QHttpServerResponder &responder)
{
    HttpReply::send(responder, Status::NotFound, "text/plain; charset=utf-8", "Página não encontrada.\n");
}

} // namespace

// The store and the guard are held as plain pointers and are not deleted here; they must outlive
// the server.
ReportServer::ReportServer(SessionStore *sessions, ConnectionGuard *guard, bool secure, QObject *parent)
    : QAbstractHttpServer(parent), m_sessions(sessions), m_guard(guard), m_secure(secure)
{
}

bool ReportServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Every request is reported to the guard before it is routed, whichever answer it gets.
    m_guard->requestHandled(socket);
    QHttpServerResponder responder = makeResponder(request, socket);
    // Compared as sent: an encoded dot or slash names no route.
    const QString path = request.url().path(QUrl::FullyEncoded);
    const Method method = request.method();
    // Returns true when the method is the one wanted; otherwise it answers 405 itself, so a branch
    // calls its handler only after the check passes.
    const auto only = [&](Method wanted, const QByteArray &name) {
        if (method == wanted)
            return true;
        methodNotAllowed(responder, name);
        return false;
    };
    if (path == u"/"_s) {
        if (only(Method::Get, "GET"))
            home(request, responder);
    } else if (path == u"/pagina.css"_s || path == u"/relatorio.js"_s) {
        if (only(Method::Get, "GET"))
            asset(path.mid(1), responder);
    } else if (path == u"/entrar"_s) {
        if (only(Method::Post, "POST"))
            login(request, std::move(responder));
    } else if (path == u"/sair"_s) {
        if (only(Method::Post, "POST"))
            logout(request, responder);
    } else if (path == u"/relatorio"_s) {
        if (only(Method::Post, "POST"))
            submit(request, responder);
    } else {
        // Job numbers run from 1 to 999999999: the first digit is not zero and there are at most
        // nine digits, so toInt cannot overflow and 0 never matches. For example,
        // "/relatorio/42/ver" gives 42 and "ver", while "/relatorio/42" gives an empty action,
        // which asks for the status.
        static const QRegularExpression job(u"^/relatorio/([1-9][0-9]{0,8})(?:/(ver|baixar|cancelar))?$"_s);
        const QRegularExpressionMatch m = job.match(path);
        if (!m.hasMatch())
            notFound(responder);
        else if (only(m.captured(2) == u"cancelar"_s ? Method::Post : Method::Get,
                      m.captured(2) == u"cancelar"_s ? "POST" : "GET"))
            jobRoute(request, responder, m.captured(1).toInt(), m.captured(2));
    }
    // Every path gets its answer inside this function, 404 included, so each request counts as
    // handled.
    return true;
}

void ReportServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    notFound(responder);
}

// The same fresh token goes into the form and into the login cookie, and login accepts the form
// only when the two match. `extra` adds headers, such as one that clears the session cookie.
void ReportServer::loginPage(QHttpServerResponder &responder, Status status, const QString &user,
                             const QString &notice, QList<HttpReply::Header> extra)
{
    // Each form carries a fresh token that must come back with its cookie.
    const QByteArray token = SessionToken::create();
    extra.append({"Set-Cookie", HttpReply::setCookie(LoginCookie, token, m_secure)});
    HttpReply::html(responder, status, WebPages::login(token, user, notice), extra);
}

void ReportServer::home(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    // With a live session the report page is sent. Without a cookie the plain login page is sent.
    // A cookie whose session no longer exists gets the login page with a notice, and the stale
    // cookie is cleared.
    const QByteArray token = HttpReply::cookie(request, SessionCookie);
    if (UserSession *session = token.isEmpty() ? nullptr : m_sessions->find(token)) {
        HttpReply::html(responder, Status::Ok, WebPages::report(*session));
        return;
    }
    if (token.isEmpty())
        loginPage(responder, Status::Ok, {}, {});
    else
        loginPage(responder, Status::Ok, {}, u"A sessão terminou (saída ou tempo sem uso). Entre novamente."_s,
                  {{"Set-Cookie", HttpReply::setCookie(SessionCookie, {}, m_secure)}});
}

void ReportServer::asset(const QString &name, QHttpServerResponder &responder)
{
    QByteArray type;
    const QByteArray body = WebPages::asset(name, &type);
    // An empty body means WebPages has no such asset, which is answered with a 404.
    if (body.isEmpty())
        notFound(responder);
    else
        HttpReply::send(responder, Status::Ok, type, body);
}

// The responder is taken by value because the answer is sent later, from the store's callback.
void ReportServer::login(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    const std::optional<QUrlQuery> form = HttpReply::form(request);
    if (!form) {
        loginPage(responder, Status::BadRequest, {}, u"Pedido de entrada inválido."_s);
        return;
    }
    const QString user = form->queryItemValue(u"usuario"_s, QUrl::FullyDecoded).trimmed();
    // The form's token must match the login cookie; on a mismatch the 403 page keeps the typed
    // user name so it need not be typed again.
    if (!SessionToken::matches(form->queryItemValue(u"token"_s).toLatin1(), HttpReply::cookie(request, LoginCookie))) {
        loginPage(responder, Status::Forbidden, user,
                  u"O formulário de entrada expirou ou não veio desta página. Entre de novo."_s);
        return;
    }
    // The password is converted to local 8-bit bytes for the store, and the QString's characters
    // are then overwritten with zeros.
    QString passwordText = form->queryItemValue(u"senha"_s, QUrl::FullyDecoded);
    QByteArray password = passwordText.toLocal8Bit();
    passwordText.fill(u'\0');
    // Answered when the worker has checked the login; by then the browser may be gone.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QPointer<QTcpSocket> socket = held->socket();
    m_sessions->login(user, password, peer(request), [this, held, socket, user](const LoginOutcome &outcome) {
        // The QPointer becomes null if the connection closed before the outcome came, and then
        // nothing is sent.
        if (!socket)
            return;
        switch (outcome.kind) {
        case LoginOutcome::Kind::LoggedIn:
            // The redirect sets the session cookie and clears the login cookie in the same answer.
            HttpReply::redirect(*held, "/",
                                {{"Set-Cookie", HttpReply::setCookie(SessionCookie, outcome.token, m_secure)},
                                 {"Set-Cookie", HttpReply::setCookie(LoginCookie, {}, m_secure)}});
            return;
        // Each outcome has its own status: Wait gives 429 with Retry-After in seconds, Busy gives
        // 503, Invalid gives 400 and Refused gives 401. All of them show the store's message.
        case LoginOutcome::Kind::Wait:
            // Retry-After is the standard hint; the page says the same in words.
            loginPage(*held, Status::TooManyRequests, user, outcome.message,
                      {{"Retry-After", QByteArray::number(outcome.waitSeconds)}});
            return;
        case LoginOutcome::Kind::Busy:
            loginPage(*held, Status::ServiceUnavailable, user, outcome.message);
            return;
        case LoginOutcome::Kind::Invalid:
            loginPage(*held, Status::BadRequest, user, outcome.message);
            return;
        case LoginOutcome::Kind::Refused:
            loginPage(*held, Status::Unauthorized, user, outcome.message);
            return;
        }
    });
}

void ReportServer::logout(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    const QByteArray token = HttpReply::cookie(request, SessionCookie);
    UserSession *session = token.isEmpty() ? nullptr : m_sessions->find(token);
    // A live session is ended only by a form that carries its token; a missing or stale cookie
    // skips that check.
    if (session && !checkedForm(request, responder, *session))
        return;
    if (session)
        m_sessions->logout(token);
    // Every path through logout that reaches here clears the session cookie and redirects to the
    // home page.
    HttpReply::redirect(responder, "/", {{"Set-Cookie", HttpReply::setCookie(SessionCookie, {}, m_secure)}});
}

UserSession *ReportServer::requireSession(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    const QByteArray token = HttpReply::cookie(request, SessionCookie);
    // An empty cookie is never looked up and is treated as no session.
    UserSession *session = token.isEmpty() ? nullptr : m_sessions->find(token);
    if (!session)
        HttpReply::error(responder, Status::Unauthorized, u"A sessão terminou. Entre novamente."_s);
    return session;
}

std::optional<QUrlQuery> ReportServer::checkedForm(const QHttpServerRequest &request, QHttpServerResponder &responder,
                                                   const UserSession &session)
{
    std::optional<QUrlQuery> form = HttpReply::form(request);
    if (!form) {
        // When HttpReply::form reads no form from the request, the answer is a 415.
        HttpReply::error(responder, Status::UnsupportedMediaType, u"O pedido precisa vir do formulário da página."_s);
        return std::nullopt;
    }
    // The token is compared with the session's own form token, not with the login cookie.
    if (!SessionToken::matches(form->queryItemValue(u"token"_s).toLatin1(), session.formToken())) {
        HttpReply::error(responder, Status::Forbidden,
                         u"O pedido não traz o código de segurança desta sessão. Recarregue a página."_s);
        return std::nullopt;
    }
    return form;
}
