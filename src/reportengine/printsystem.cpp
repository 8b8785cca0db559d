// The print system's answers, read with libcups: the same library, and so the same
// per-thread state, as Qt's printer plugin uses to submit jobs. libcups is loaded on the
// first question, not with the module.
#include "reportengine/printsystem.h"

#include "common/ondemandlibrary.h"

#include <cups/cups.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

struct Cups
{
    decltype(&::cupsCancelJob2) cancelJob2;
    decltype(&::cupsFreeDests) freeDests;
    decltype(&::cupsFreeJobs) freeJobs;
    decltype(&::cupsGetDests2) getDests2;
    decltype(&::cupsGetJobs2) getJobs2;
    decltype(&::cupsGetNamedDest) getNamedDest;
    decltype(&::cupsGetOption) getOption;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsLastErrorString) lastErrorString;
    decltype(&::cupsServer) server;
    decltype(&::ippErrorString) ippErrorString;
    decltype(&::ippPort) ippPort;
    QString error;  // why libcups cannot be used, empty when it can
};

const Cups &cups()
{
    static const Cups functions = [] {
        OnDemandLibrary library(QStringLiteral("cups"), 2);
        Cups f;
        library.bind(f.cancelJob2, "cupsCancelJob2");
        library.bind(f.freeDests, "cupsFreeDests");
        library.bind(f.freeJobs, "cupsFreeJobs");
        library.bind(f.getDests2, "cupsGetDests2");
        library.bind(f.getJobs2, "cupsGetJobs2");
        library.bind(f.getNamedDest, "cupsGetNamedDest");
        library.bind(f.getOption, "cupsGetOption");
        library.bind(f.lastError, "cupsLastError");
        library.bind(f.lastErrorString, "cupsLastErrorString");
        library.bind(f.server, "cupsServer");
        library.bind(f.ippErrorString, "ippErrorString");
        library.bind(f.ippPort, "ippPort");
        f.error = library.error();
        return f;
    }();
    return functions;
}

QString text(const char *value)
{
    return value ? QString::fromLocal8Bit(value) : QString();
}

QString option(const cups_dest_t *dest, const char *name)
{
    return text(cups().getOption(name, dest->num_options, dest->options));
}

QString lastErrorText()
{
    const Cups &lib = cups();
    const QString message = text(lib.lastErrorString());
    return message.isEmpty() ? text(lib.ippErrorString(lib.lastError())) : message;
}

// Why a connection failed, in words a clerk reads after "não responde em ...".
QString connectionFailure(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return u"conexão recusada"_s;
    case ETIMEDOUT:
        return u"tempo de espera esgotado"_s;
    case ENOENT:
        return u"o serviço não está em execução"_s;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
        return u"servidor inacessível pela rede"_s;
    case EACCES:
    case EPERM:
        return u"acesso negado"_s;
    default:
        return text(std::strerror(error));
    }
}

constexpr int kConnectMs = 5000;
constexpr int kUnknownHost = -1;

// Connects a stream socket to `address` within kConnectMs: 0, or the errno why not.
int connectTo(const sockaddr *address, socklen_t length)
{
    const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int error = ::connect(fd, address, length) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kConnectMs);
        socklen_t size = sizeof error;
        if (ready == 0)
            error = ETIMEDOUT;
        else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

// Connects to the print server as libcups would reach it (a local socket path, or a host
// and port): 0, kUnknownHost, or the errno of the last address tried.
int connectToServer(const char *server, int port)
{
    if (server && server[0] == '/') {
        sockaddr_un address{};
        address.sun_family = AF_LOCAL;
        if (std::strlen(server) >= sizeof address.sun_path)
            return ENAMETOOLONG;
        std::strcpy(address.sun_path, server);
        return connectTo(reinterpret_cast<const sockaddr *>(&address), sizeof address);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(server, QByteArray::number(port).constData(), &hints, &found) != 0 || !found)
        return kUnknownHost;
    int error = 0;
    for (const addrinfo *a = found; a; a = a->ai_next)
        if ((error = connectTo(a->ai_addr, a->ai_addrlen)) == 0)
            break;
    ::freeaddrinfo(found);
    return error;
}

// libcups reports a missing server differently per request ("printer does not exist",
// "internal error") and keeps no reason when it cannot connect, so a failed request is
// followed by a plain connection attempt; `why` then says where and why it failed, to
// follow "o serviço de impressão não responde".
bool serverAnswers(QString *why)
{
    const Cups &lib = cups();
    const char *server = lib.server();
    const int error = connectToServer(server, lib.ippPort());
    if (error == 0)
        return true;
    const QString where = server && server[0] == '/' ? text(server) : u"%1:%2"_s.arg(text(server)).arg(lib.ippPort());
    *why = u"em %1 (%2)"_s.arg(where, error == kUnknownHost ? u"servidor desconhecido"_s : connectionFailure(error));
    return false;
}

// libcups could not be loaded: said as a reason after "não responde".
QString withoutLibrary(const QString &error)
{
    return u"(%1)"_s.arg(error);
}

} // namespace

PrintSystem::Queues PrintSystem::queues()
{
    Queues result;
    const Cups &lib = cups();
    if (!lib.error.isEmpty()) {
        result.error = withoutLibrary(lib.error);
        return result;
    }
    cups_dest_t *dests = nullptr;
    const int count = lib.getDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        QString name = text(dests[i].name);
        if (dests[i].instance)
            name += u'/' + text(dests[i].instance);
        result.names.append(name);
        if (dests[i].is_default)
            result.defaultName = name;
    }
    lib.freeDests(count, dests);
    result.reachable = count > 0 || serverAnswers(&result.error);
    return result;
}

PrintSystem::QueueState PrintSystem::queue(const QString &name)
{
    QueueState state;
    const Cups &lib = cups();
    if (!lib.error.isEmpty()) {
        state.message = withoutLibrary(lib.error);
        return state;
    }
    const qsizetype slash = name.indexOf(u'/');
    const QByteArray queueName = (slash < 0 ? name : name.left(slash)).toLocal8Bit();
    const QByteArray instance = slash < 0 ? QByteArray() : name.mid(slash + 1).toLocal8Bit();
    cups_dest_t *dest = lib.getNamedDest(CUPS_HTTP_DEFAULT, queueName.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        state.message = lastErrorText();
        state.reachable = serverAnswers(&state.message);
        return state;
    }
    state.reachable = true;
    state.exists = true;
    state.accepting = option(dest, "printer-is-accepting-jobs") != u"false"_s;
    state.paused = option(dest, "printer-state").toInt() == IPP_PSTATE_STOPPED;
    state.message = option(dest, "printer-state-message");
    lib.freeDests(1, dest);
    return state;
}

PrintSystem::Submission PrintSystem::lastSubmission()
{
    Submission submission;
    const Cups &lib = cups();
    // Without libcups Qt's printer plugin could not load either: no job reached CUPS.
    if (!lib.error.isEmpty())
        return submission;
    const ipp_status_t status = lib.lastError();
    // Statuses below the client errors are successes, some with a remark.
    if (status < IPP_STATUS_ERROR_BAD_REQUEST)
        return submission;
    submission.failed = true;
    submission.error = lastErrorText();
    submission.unreachable = !serverAnswers(&submission.error);
    return submission;
}

PrintSystem::Job PrintSystem::newestJob(const QString &name)
{
    Job job;
    const Cups &lib = cups();
    if (!lib.error.isEmpty())
        return job;
    const QByteArray queueName = name.section(u'/', 0, 0).toLocal8Bit();
    cups_job_t *jobs = nullptr;
    const int count = lib.getJobs2(CUPS_HTTP_DEFAULT, &jobs, queueName.constData(), 1, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id <= job.id)
            continue;
        job.id = jobs[i].id;
        job.held = jobs[i].state == IPP_JSTATE_HELD;
        job.active = jobs[i].state < IPP_JSTATE_CANCELED;
    }
    lib.freeJobs(count, jobs);
    return job;
}

bool PrintSystem::cancelJob(const QString &name, int id)
{
    const Cups &lib = cups();
    if (!lib.error.isEmpty())
        return false;
    const QByteArray queueName = name.section(u'/', 0, 0).toLocal8Bit();
    return lib.cancelJob2(CUPS_HTTP_DEFAULT, queueName.constData(), id, 0) == IPP_STATUS_OK;
}
