// Filling the page templates.
#include "webpages.h"

#include "usersession.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Reads a template from the program's resources under ":/serve/"; a template that cannot be opened
// gives an empty string, so the page comes out empty.
QString resource(const QString &name)
{
    QFile f(u":/serve/"_s + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// `page` with each {{key}} replaced by its value, which must already be HTML; in one pass,
// so a value is never searched for keys itself.
QString fill(const QString &page, const QHash<QString, QString> &values)
{
    // Only lower-case letters count as a key, so "{{Token}}" or "{{to_ken}}" stays in the page as
    // written; a matched key with no value becomes an empty string.
    static const QRegularExpression key(u"\\{\\{([a-z]+)\\}\\}"_s);
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = key.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous key and this one. For "a{{x}}b" with x = "1": "a"
        // is copied, then "1", `at` moves to 5, and the tail adds "b", giving "a1b".
        out += QStringView(page).mid(at, m.capturedStart() - at);
        out += values.value(m.captured(1));
        at = m.capturedEnd();
    }
    out += QStringView(page).mid(at);
    return out;
}

// Code and text are escaped for each entry; an index of -1, or any index outside the list, marks
// no option as selected.
QString options(const QList<ListEntry> &entries, int selected)
{
    QString html;
    for (qsizetype i = 0; i < entries.size(); ++i)
        html += u"<option value=\""_s + entries.at(i).code.toHtmlEscaped() + u"\""_s
                + (i == selected ? u" selected"_s : QString()) + u">"_s + entries.at(i).text.toHtmlEscaped()
                + u"</option>"_s;
    return html;
}

} // namespace

namespace WebPages {

QString login(const QByteArray &token, const QString &user, const QString &notice)
{
    // The alert paragraph is built only for a non-empty notice, so with no notice {{aviso}} is
    // filled with nothing.
    const QString aviso = notice.isEmpty() ? QString()
                                           : u"<p class=\"erro\" role=\"alert\">"_s + notice.toHtmlEscaped()
                                                 + u"</p>"_s;
    return fill(resource(u"entrar.html"_s), {{u"token"_s, QString::fromLatin1(token).toHtmlEscaped()},
                                              {u"usuario"_s, user.toHtmlEscaped()},
                                              {u"aviso"_s, aviso}});
}

QString report(const UserSession &session)
{
    const SessionLists &lists = session.lists();
    return fill(resource(u"relatorio.html"_s),
                {{u"token"_s, QString::fromLatin1(session.formToken()).toHtmlEscaped()},
                 {u"usuario"_s, session.user().toHtmlEscaped()},
                 {u"empresas"_s, options(lists.companies, lists.preselectedCompany)},
                 {u"destinos"_s, options(lists.destinations, -1)},
                 {u"hoje"_s, QDate::currentDate().toString(u"dd/MM/yyyy"_s)}});
}

QByteArray asset(const QString &name, QByteArray *type)
{
    // Only these two names are served, so any other name, a path among them, returns empty and
    // leaves `*type` unchanged.
    static const QHash<QString, QByteArray> types = {{u"pagina.css"_s, "text/css; charset=utf-8"},
                                                     {u"relatorio.js"_s, "text/javascript; charset=utf-8"}};
    const auto it = types.constFind(name);
    if (it == types.cend())
        return {};
    *type = it.value();
    QFile f(u":/serve/"_s + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace WebPages
