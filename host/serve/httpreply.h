// Answers of the report server: the headers every answer carries, pages, JSON, redirects
// and report files; and reading cookies and form bodies from requests.
#pragma once

#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QUrlQuery>

class QHttpServerRequest;
class QJsonObject;
class QString;

namespace HttpReply {

using Status = QHttpServerResponder::StatusCode;
using Header = QPair<QByteArray, QByteArray>;

// A whole answer: `status`, the common headers, `extra`, and `body` of media type `type`.
void send(QHttpServerResponder &responder, Status status, const QByteArray &type, const QByteArray &body,
          const QList<Header> &extra = {});
void html(QHttpServerResponder &responder, Status status, const QString &page, const QList<Header> &extra = {});
void json(QHttpServerResponder &responder, Status status, const QJsonObject &object);
// {"erro": message}
void error(QHttpServerResponder &responder, Status status, const QString &message);
// 303 to `location` (a path of this server).
void redirect(QHttpServerResponder &responder, const QByteArray &location, const QList<Header> &extra = {});
// The file at `path`, streamed, as `type`; `disposition` is its Content-Disposition.
// False, with nothing sent, when it cannot be opened.
bool file(QHttpServerResponder &responder, const QString &path, const QByteArray &type,
          const QByteArray &disposition);

// The value of cookie `name` in the request's Cookie headers ("" when absent).
QByteArray cookie(const QHttpServerRequest &request, const QByteArray &name);
// A Set-Cookie value: HttpOnly, SameSite=Strict, the whole site; Secure under TLS; an
// empty value with Max-Age=0 removes the cookie.
QByteArray setCookie(const QByteArray &name, const QByteArray &value, bool secure);
// The fields of an application/x-www-form-urlencoded body; nothing for another type.
std::optional<QUrlQuery> form(const QHttpServerRequest &request);

} // namespace HttpReply
