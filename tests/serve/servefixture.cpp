// The served report's test fixture.
#include "servefixture.h"

#include "common/moduleerror.h"
#include "plantdb/demogenerator.h"
#include "plantdb/demosummary.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrlQuery>

#include <sqlite3.h>

#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;

namespace servefixture {

const QString Password = u"senha-das-mesas-123"_s;
const QString RolePassword = u"PAPELDEMESAS0123456789ABCDEF"_s;

// Pads n to at least two digits, so deskUser(3) gives "MESA03" and deskUser(12) gives "MESA12";
// the width is only a minimum, so 100 gives "MESA100".
QString deskUser(int n)
{
    return u"MESA%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Generates the demo database at path. It then copies the DEMO user's salt, iteration count, hash
// and company permissions into users MESA01 up to the desks count. Returns the shipping day parsed
// from the summary; on any exception it stores the message in error, when given, and returns a
// default Day.
Day createDemoPlant(const QString &path, int desks, QString *error)
{
    try {
        plantdb::DemoOptions options;
        options.path = path;
        options.password = Password;
        options.rolePassword = RolePassword;
        options.hashCost = plantdb::HashCost::TestMinimum;
        plantdb::DemoGenerator(options).run();
        sqlite3 *db = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
            throw ModuleError(u"cannot open the demo plant"_s);
        // All inserts run in one transaction through a single sqlite3_exec. A failing statement
        // stops the batch before COMMIT, and closing the connection drops the open transaction.
        // With zero desks the batch is just BEGIN and COMMIT.
        QByteArray sql = "BEGIN;";
        for (int n = 1; n <= desks; ++n) {
            const QByteArray name = deskUser(n).toLatin1();
            sql += "INSERT INTO kerva_usuario SELECT '" + name + "', sal, iteracoes, hash FROM kerva_usuario WHERE nome = 'DEMO';"
                   "INSERT INTO kerva_permissao_empresa SELECT '" + name
                   + "', codigo_empresa FROM kerva_permissao_empresa WHERE usuario = 'DEMO';";
        }
        sql += "COMMIT;";
        // SQLite fills message only on failure; the text is copied before sqlite3_free so it
        // survives the close and the throw.
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
        if (rc != SQLITE_OK)
            throw ModuleError(text);
        const QString summary = plantdb::DemoSummary::describe(path, u"demo"_s);
        // Captures company, a date of digits and slashes, and the number in the last parentheses
        // before the colon, since .* is greedy. For example "empresa 7, …, destino Porto (45):"
        // yields company 7 and destination 45.
        static const QRegularExpression heaviest(
            u"Dia de maior expedição: empresa (\\d+), ([0-9/]+), destino .*\\((\\d+)\\):"_s);
        const QRegularExpressionMatch m = heaviest.match(summary);
        if (!m.hasMatch())
            throw ModuleError(u"the demo plant has no shipping day"_s);
        return {m.captured(1).toInt(), m.captured(2), m.captured(3).toInt()};
    } catch (...) {
        if (error)
            *error = errorMessage(std::current_exception());
        return {};
    }
}

// Runs the host to completion with the module path, the given password and RolePassword in its
// environment. Returns a default HostRun if it takes over 120 s; otherwise returns its exit code
// and decoded stdout and stderr.
HostRun runHost(const QStringList &args, const QString &password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    env.insert(u"PREEMBARQUE_PASSWORD"_s, password);
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, RolePassword);
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    if (!host.waitForFinished(120000))
        return {};
    return {host.exitCode(), QString::fromLocal8Bit(host.readAllStandardOutput()),
            QString::fromLocal8Bit(host.readAllStandardError())};
}

ServeProcess::~ServeProcess()
{
    stop();
}

bool ServeProcess::start(const QString &database, const QStringList &extra, QString *error)
{
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, RolePassword);
    // The server never inherits PREEMBARQUE_PASSWORD from the test's own environment.
    env.remove(u"PREEMBARQUE_PASSWORD"_s);
    m_process->setProcessEnvironment(env);
    QStringList args{u"serve"_s, u"--server"_s, u"sqlite:"_s + database, u"--listen"_s, u"127.0.0.1:0"_s};
    m_process->start(QStringLiteral(PREEMBARQUE_HOST_PATH), args + extra);
    static const QRegularExpression served(u"servido em (https?://[0-9.]+:[0-9]+/)"_s);
    QByteArray out;
    // Output builds up across reads because the line can arrive in pieces; each read rematches the
    // whole buffer.
    while (m_process->waitForReadyRead(30000)) {
        out += m_process->readAllStandardOutput();
        const QRegularExpressionMatch m = served.match(QString::fromLocal8Bit(out));
        if (m.hasMatch()) {
            m_url = QUrl(m.captured(1));
            return true;
        }
    }
    m_process->waitForFinished(5000);
    if (error)
        *error = QString::fromLocal8Bit(out + m_process->readAllStandardOutput() + m_process->readAllStandardError());
    return false;
}

// Sends terminate, waits up to 30 s, then kills and waits up to 5 s more. A process that never
// started or has already ended is left alone, so a second call does nothing.
void ServeProcess::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(30000))
        m_process->kill();
    m_process->waitForFinished(5000);
}

// Each call drains stderr into m_errors, so the result holds everything seen so far, not only new
// text.
QString ServeProcess::errors()
{
    if (m_process)
        m_errors += m_process->readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

// Collects the server's grandchildren: the children of each of its direct children.
QList<qint64> ServeProcess::workers() const
{
    QList<qint64> found;
    for (qint64 child : childrenOf(pid()))
        found += childrenOf(child);
    return found;
}

qint64 ServeProcess::workerTemplate() const
{
    const QList<qint64> children = childrenOf(pid());
    // Zero means the server has no child or more than one.
    return children.size() == 1 ? children.first() : 0;
}

// Scans numeric /proc entries and returns those whose parent pid matches, leaving out zombies
// (state Z). A parent of zero or less returns an empty list, which covers a pid() of 0.
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> found;
    if (parent <= 0)
        return found;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 child = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ')'.
        const QByteArray line = stat.readAll();
        // After "pid (name) " the first field is the state and the second the parent pid; "42 (my
        // app) S 17 …" gives "S" and "17". lastIndexOf copes with ')' inside the name.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent && fields.at(0) != "Z")
            found.append(child);
    }
    return found;
}

QByteArray environmentOf(qint64 pid)
{
    QFile f(u"/proc/%1/environ"_s.arg(pid));
    // The raw environ holds NUL-separated KEY=value entries; the result is empty when the process
    // is gone or unreadable.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Reply::header(const QByteArray &name) const
{
    // Case-insensitive match; the first matching header wins, and an absent header gives an empty
    // value.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QByteArray Reply::setCookies() const
{
    QByteArrayList all;
    for (const auto &[key, value] : headers)
        if (key.compare("set-cookie", Qt::CaseInsensitive) == 0)
            all.append(value);
    // Joins every Set-Cookie value with newlines, giving one string for tests to search.
    return all.join('\n');
}

HttpClient::HttpClient(const QUrl &base) : m_base(base)
{
    // With manual redirects, tests see the 3xx status and its headers instead of the page it
    // points to.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// Blocks in a local event loop until the reply finishes, skipping the loop if it already has. Any
// body with a hidden token input replaces m_token, so the next form post carries the newest token.
// A body without one keeps the old token.
Reply HttpClient::finish(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    static const QRegularExpression token(u"name=\"token\" value=\"([^\"]+)\""_s);
    const QRegularExpressionMatch m = token.match(QString::fromUtf8(r.body));
    if (m.hasMatch())
        m_token = m.captured(1);
    return r;
}

Reply HttpClient::get(const QString &path)
{
    // Absolute paths replace the base path, so "/relatorio/5" resolves against the host root.
    QNetworkRequest request(m_base.resolved(QUrl(path)));
    request.setTransferTimeout(120000);
    return finish(m_manager.get(request));
}

Reply HttpClient::postRaw(const QString &path, const QByteArray &body, const QByteArray &type)
{
    QNetworkRequest request(m_base.resolved(QUrl(path)));
    request.setTransferTimeout(120000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    return finish(m_manager.post(request, body));
}

Reply HttpClient::post(const QString &path, const QList<std::pair<QString, QString>> &fields)
{
    QUrlQuery form;
    for (const auto &[name, value] : fields)
        form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return postRaw(path, form.query(QUrl::FullyEncoded).toLatin1(), "application/x-www-form-urlencoded");
}

Reply HttpClient::login(const QString &user, const QString &password)
{
    get(u"/"_s);
    return post(u"/entrar"_s, {{u"token"_s, m_token}, {u"usuario"_s, user}, {u"senha"_s, password}});
}

void HttpClient::setSessionCookie(const QByteArray &value)
{
    // Scoped to path "/" on the base host, so every request to the server carries it.
    QNetworkCookie cookie("preembarque_sessao", value);
    cookie.setPath(u"/"_s);
    m_manager.cookieJar()->setCookiesFromUrl({cookie}, m_base);
}

QByteArray HttpClient::sessionCookie() const
{
    // Returns the preembarque_sessao value stored for the base URL, or an empty value when there
    // is none.
    for (const QNetworkCookie &c : m_manager.cookieJar()->cookiesForUrl(m_base))
        if (c.name() == "preembarque_sessao")
            return c.value();
    return {};
}

int HttpClient::submit(const Day &day, const QString &format, Reply *reply)
{
    // Requests a report for the day with an empty pedido. The job id from "tarefa":N is returned
    // only with status 202; otherwise the result is -1. The whole reply is copied out when reply
    // is given.
    const Reply r = post(u"/relatorio"_s, {{u"token"_s, m_token},
                                          {u"empresa"_s, QString::number(day.company)},
                                          {u"data"_s, day.date},
                                          {u"destino"_s, QString::number(day.destination)},
                                          {u"pedido"_s, QString()},
                                          {u"formato"_s, format}});
    if (reply)
        *reply = r;
    static const QRegularExpression id(u"\"tarefa\":([0-9]+)"_s);
    const QRegularExpressionMatch m = id.match(QString::fromUtf8(r.body));
    return r.status == 202 && m.hasMatch() ? m.captured(1).toInt() : -1;
}

QByteArray HttpClient::waitForJob(int id)
{
    // Polls every 50 ms until the status is not 200 or the body mentions neither "fila" nor
    // "gerando". No overall limit applies beyond each request's 120 s transfer timeout.
    for (;;) {
        const Reply r = get(u"/relatorio/%1"_s.arg(id));
        if (r.status != 200 || (!r.body.contains("\"fila\"") && !r.body.contains("\"gerando\"")))
            return r.body;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Runs pdftotext -bbox on a temporary copy of the PDF and returns its word boxes as text. An empty
// result means the write failed or the tool failed or timed out.
QString pdfWords(const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return {};
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, file.fileName(), u"-"_s});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The document's own creation stamp and the print date and time after "Emissão:".
    static const QRegularExpression title(u"<title>.*</title>|<meta [^>]*>"_s);
    text.remove(title);
    // Keeps the Emissão word and the tags around the two words after it, and replaces each of
    // those words with "*". A date word and a time word both become "*", so runs at different
    // times compare equal.
    static const QRegularExpression stamp(u"(>Emissão:</word>\\s*<word [^>]*>)[^<]*(</word>\\s*<word [^>]*>)[^<]*"_s);
    text.replace(stamp, u"\\1*\\2*"_s);
    return text;
}

} // namespace servefixture
