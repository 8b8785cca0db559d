// What the served report's tests share: a demo plant with a user per desk, `preembarque
// serve` started on a free loopback port, a small HTTP client that keeps its cookies, and
// PDFs compared as a reader sees them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

namespace servefixture {

// The password of every desk user and the role password of the demo plant.
extern const QString Password;
extern const QString RolePassword;

struct Day
{
    int company = 1;
    QString date;  // DD/MM/AAAA
    int destination = 1;
};

// "MESA01", "MESA02", ...
QString deskUser(int n);
// Writes a demo plant (scale 1, cheap password hashes) to `path` with users MESA01 to
// MESA`desks` besides the demo user, each seeing what the demo user sees; returns its
// heaviest shipping day. Empty date on failure, with `error` set.
Day createDemoPlant(const QString &path, int desks, QString *error);

// The host program run as a user runs it, with `password` in PREEMBARQUE_PASSWORD.
struct HostRun
{
    int exitCode = -1;
    QString out, err;
};
HostRun runHost(const QStringList &args, const QString &password = Password);

// `preembarque serve` over `database`, on 127.0.0.1 and a free port.
class ServeProcess
{
public:
    ~ServeProcess();
    // Starts it with `extra` options; false (with the program's output in `error`) when
    // it does not say where it serves.
    bool start(const QString &database, const QStringList &extra, QString *error);
    // Stops it as a service manager does (SIGTERM) and waits for it.
    void stop();
    QUrl url() const { return m_url; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    // What it wrote on standard error so far.
    QString errors();
    // The session workers running now: the children of the server's worker template.
    QList<qint64> workers() const;
    // The server's worker template: its one child process; 0 when there is none.
    qint64 workerTemplate() const;

private:
    std::unique_ptr<QProcess> m_process;
    QUrl m_url;
    QByteArray m_errors;
};

// The processes (not zombies) whose parent is `parent`.
QList<qint64> childrenOf(qint64 parent);

// The bytes of /proc/PID/environ.
QByteArray environmentOf(qint64 pid);

struct Reply
{
    int status = 0;  // 0: no HTTP answer (the connection closed or failed)
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray header(const QByteArray &name) const;
    // Every Set-Cookie header, joined by newlines.
    QByteArray setCookies() const;
};

// A browser stand-in: one cookie jar, no redirects followed, one request at a time. Lives
// on the thread that creates it.
class HttpClient
{
public:
    explicit HttpClient(const QUrl &base);
    Reply get(const QString &path);
    Reply post(const QString &path, const QList<std::pair<QString, QString>> &fields);
    Reply postRaw(const QString &path, const QByteArray &body, const QByteArray &type);
    // The login page, then its form with `user` and `password`.
    Reply login(const QString &user, const QString &password);
    // The anti-forgery token of the last page fetched.
    QString pageToken() const { return m_token; }
    // Sends the session cookie `value` from now on, as a stale or stolen cookie would be.
    void setSessionCookie(const QByteArray &value);
    QByteArray sessionCookie() const;
    // Asks for a report with the page's token; returns the job id, or -1 with the reply in `reply`.
    int submit(const Day &day, const QString &format, Reply *reply = nullptr);
    // Follows report `id` until it ends; returns its last status object.
    QByteArray waitForJob(int id);
    QNetworkAccessManager &manager() { return m_manager; }

private:
    Reply finish(QNetworkReply *reply);

    QUrl m_base;
    QNetworkAccessManager m_manager;
    QString m_token;
};

// The words of each page of a PDF with their boxes, as pdftotext -bbox reads them, with
// the print date and time after "Emissão:" masked; "" when it cannot be read.
QString pdfWords(const QByteArray &pdf);

} // namespace servefixture
