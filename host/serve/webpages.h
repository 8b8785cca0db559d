// The two pages of the report server, filled from the templates shipped in the program's
// resources; every value is escaped for HTML.
#pragma once

#include <QByteArray>
#include <QString>

class UserSession;

namespace WebPages {

// The login form: `token` its anti-forgery value, `user` the name typed before, `notice`
// a message shown above the form ("" for none).
QString login(const QByteArray &token, const QString &user, const QString &notice);
// The report form of `session`: its lists, today's date and its anti-forgery token.
QString report(const UserSession &session);
// A static file of the page ("pagina.css", "relatorio.js") and its media type; empty when
// there is no such file.
QByteArray asset(const QString &name, QByteArray *type);

} // namespace WebPages
