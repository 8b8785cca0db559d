// The test's own CUPS server. cupsd refuses to run its filters as root, so it runs them as
// lp, and every private folder must be reachable by that user.
#include "privatecupsserver.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// missingPrerequisite requires both of these files to exist, and addQueue hands the PPD to lpadmin
// for every queue.
const char *const CupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
const char *const CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// A loopback port nothing listens on right now.
int freePort()
{
    // Binding to port 0 lets the kernel pick an unused loopback port, and getsockname reads back
    // which one it chose. The result is 0 when bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Whether something accepts connections on the loopback `port`.
bool answers(int port)
{
    // A plain blocking connect. It succeeds once cupsd listens on the port, which is what start()
    // polls for.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return connected;
}

// True only when the file opened and every UTF-8 byte of `text` was written.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Searches only these system folders, not PATH. An empty result means the tool is absent, which
// missingPrerequisite relies on.
QString findTool(const QString &name)
{
    return QStandardPaths::findExecutable(name, {u"/usr/sbin"_s, u"/usr/bin"_s, u"/sbin"_s, u"/bin"_s});
}

} // namespace

PrivateCupsServer::PrivateCupsServer() = default;

// Stopping here, before the members are destroyed, makes cupsd exit before m_dir removes the
// folder it is using.
PrivateCupsServer::~PrivateCupsServer()
{
    stop();
}

QString PrivateCupsServer::missingPrerequisite()
{
    // The checks run in order, and the first one that fails gives the message.
    if (::geteuid() != 0)
        return u"cupsd só roda como root (ele passa os filtros ao usuário lp, e o cups-pdf exige root)"_s;
    for (const QString &tool : {u"cupsd"_s, u"lpadmin"_s, u"cupsreject"_s, u"cupsdisable"_s, u"timeout"_s,
                                u"pdftotext"_s, u"pdftocairo"_s})
        if (findTool(tool).isEmpty())
            return u"falta o programa %1 (pacotes cups, cups-client, poppler-utils)"_s.arg(tool);
    if (!QFile::exists(QString::fromLatin1(CupsPdfBackend)) || !QFile::exists(QString::fromLatin1(CupsPdfPpd)))
        return u"falta o cups-pdf (pacote printer-driver-cups-pdf)"_s;
    if (!::getpwnam("lp"))
        return u"não existe o usuário lp"_s;
    return {};
}

bool PrivateCupsServer::start()
{
    // start() is idempotent while cupsd runs.
    if (running())
        return true;
    m_why.clear();
    // m_dir is invalid when the temporary folder could not be created.
    if (!m_dir.isValid()) {
        m_why = u"sem pasta temporária"_s;
        return false;
    }
    const QDir root(m_dir.path());
    // cupsd runs filters as lp: the folders on the way must be open to it.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther);
    for (const QString &sub : {u"conf"_s, u"conf/ppd"_s, u"spool"_s, u"state"_s, u"cache"_s, u"log"_s, u"tmp"_s})
        root.mkpath(sub);
    // Filters write their temporary files here as lp.
    ::chmod(QFile::encodeName(root.filePath(u"tmp"_s)).constData(), 01777);
    // The address is chosen once and kept, so a start() after stop() listens on the same port and
    // address() stays valid.
    if (m_address.isEmpty())
        m_address = u"127.0.0.1:%1"_s.arg(freePort());
    const QString files = root.filePath(u"conf/cups-files.conf"_s);
    const QString conf = root.filePath(u"conf/cupsd.conf"_s);
    const QString p = root.path();
    // Every %1 becomes the root path, so spool, state, cache, log and temporary files all stay
    // inside the private folder.
    writeFile(files, u"User lp\nGroup lp\nSystemGroup root\n"
                     u"ServerRoot %1/conf\nRequestRoot %1/spool\nStateDir %1/state\nCacheDir %1/cache\n"
                     u"TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                     u"PageLog %1/log/page_log\nPrintcap %1/state/printcap\n"
                     u"DataDir /usr/share/cups\nServerBin /usr/lib/cups\n"_s.arg(p));
    // Loopback only, no browsing or web pages; on the test's own server anyone on this
    // machine may run every operation, so the client programs need no password.
    writeFile(conf, u"Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                    u"ErrorPolicy abort-job\nMaxLogSize 0\n"
                    u"<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                    u"<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"_s.arg(m_address));
    // timeout ends cupsd even when the test itself dies without stopping it.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground so QProcess tracks it. timeout ends it after 900 seconds
    // and kills it 5 seconds after that if it lingers.
    m_cupsd.start(findTool(u"timeout"_s),
                  {u"--kill-after=5"_s, u"900"_s, findTool(u"cupsd"_s), u"-f"_s, u"-c"_s, conf, u"-s"_s, files});
    // This only confirms that the process was launched, not that cupsd is serving yet.
    if (!m_cupsd.waitForStarted(10000)) {
        m_why = u"cupsd não iniciou: "_s + m_cupsd.errorString();
        return false;
    }
    const int port = m_address.section(u':', 1).toInt();
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms for up to 20 s, and gives up early if the process has already exited.
    while (clock.elapsed() < 20000 && running()) {
        if (answers(port))
            return true;
        QThread::msleep(100);
    }
    // The message carries the merged output of timeout and cupsd plus the tail of the error log.
    m_why = u"cupsd não atendeu em %1: %2\n%3"_s.arg(m_address, QString::fromLocal8Bit(m_cupsd.readAll()), serverLog());
    stop();
    return false;
}

void PrivateCupsServer::stop()
{
    if (!running())
        return;
    // Asks politely first; after 15 s without exit, it kills the process.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(15000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

bool PrivateCupsServer::client(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The leading -h makes every client program talk to this server instead of the machine's
    // default one.
    p.start(findTool(program), QStringList{u"-h"_s, m_address} + arguments);
    // Counts as a failure when the client runs longer than 30 s, crashes or exits nonzero; its
    // merged output goes into why().
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_why = u"%1 %2: %3"_s.arg(program, arguments.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool PrivateCupsServer::addQueue(const QString &name, const QString &paper)
{
    // -E enables the queue and makes it accept jobs. -v sets the cups-pdf device. The last option
    // selects pdftocairo as the renderer.
    return client(u"lpadmin"_s, {u"-p"_s, name, u"-E"_s, u"-v"_s, u"cups-pdf:/"_s, u"-P"_s,
                                 QString::fromLatin1(CupsPdfPpd), u"-o"_s, u"PageSize="_s + paper, u"-o"_s,
                                 u"pdftops-renderer-default=pdftocairo"_s});
}

namespace {
// Every job of the server as (id, state); empty when it does not answer.
QList<QPair<int, int>> allJobs(const QString &address)
{
    const QByteArray host = address.section(u':', 0, 0).toLatin1();
    // Connects over IPv4 without encryption, blocking, with a 5000 ms timeout. A null connection
    // yields the empty list.
    http_t *http = httpConnect2(host.constData(), address.section(u':', 1).toInt(), nullptr, AF_INET,
                                HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http)
        return {};
    cups_job_t *jobs = nullptr;
    // A null destination means every queue, and 0 means every user's jobs. CUPS_WHICHJOBS_ALL
    // includes completed and canceled jobs too.
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    QList<QPair<int, int>> result;
    for (int i = 0; i < count; ++i)
        result.append({jobs[i].id, int(jobs[i].state)});
    // Frees the array that cupsGetJobs2 allocated.
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return result;
}
} // namespace

int PrivateCupsServer::jobState(int id)
{
    // Returns 0 both when the server does not answer and when it does not know the job.
    for (const auto &[job, state] : allJobs(m_address))
        if (job == id)
            return state;
    return 0;
}

int PrivateCupsServer::lastJob()
{
    // Starts at 0 so an empty job list gives 0.
    int last = 0;
    for (const auto &job : allJobs(m_address))
        last = std::max(last, job.first);
    return last;
}

QString PrivateCupsServer::waitForOutput(int id, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int state = 0;
    while (clock.elapsed() < timeoutMs) {
        state = jobState(id);
        // A completed job's file may not be visible yet, so polling continues until it shows up or
        // time runs out.
        if (state == IPP_JSTATE_COMPLETED) {
            const QDir folder(outputFolder());
            // For job 7 the pattern is "*-job_7.pdf".
            const QStringList files = folder.entryList({u"*-job_%1.pdf"_s.arg(id)}, QDir::Files);
            if (!files.isEmpty())
                return folder.filePath(files.first());
        }
        // A canceled or aborted job will never produce a file, so the wait ends early.
        if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED)
            break;
        QThread::msleep(100);
    }
    // A state of 0 here means the server never reported the job.
    m_why = u"o trabalho %1 não chegou ao arquivo (estado %2)\n%3"_s.arg(id).arg(state).arg(serverLog());
    return {};
}

QString PrivateCupsServer::outputFolder()
{
    // Uses the effective user's home folder. Without a passwd entry it falls back to "/", giving
    // "/PDF".
    const passwd *user = ::getpwuid(::geteuid());
    return QDir(QString::fromLocal8Bit(user ? user->pw_dir : "/")).filePath(u"PDF"_s);
}

QString PrivateCupsServer::serverLog() const
{
    QFile log(QDir(m_dir.path()).filePath(u"log/error_log"_s));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = log.readAll();
    // Only the last 3000 bytes are kept, enough for recent errors without flooding test messages.
    return QString::fromLocal8Bit(text.right(3000));
}
