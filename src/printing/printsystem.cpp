// The print system's answers, read with libcups: the same library, and so the same
// per-thread state, as Qt's printer plugin uses to submit jobs.
#include "printing/printsystem.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A null pointer from libcups becomes a null QString; other text is decoded from the local 8-bit
// encoding.
QString text(const char *value)
{
    return value ? QString::fromLocal8Bit(value) : QString();
}

// Looks the option up in the destination's own option array; a missing option gives an empty
// string.
QString option(const cups_dest_t *dest, const char *name)
{
    return text(cupsGetOption(name, dest->num_options, dest->options));
}

// Prefers libcups' message, falling back to the name of the last status code when the message is
// empty.
QString lastErrorText()
{
    const QString message = text(cupsLastErrorString());
    return message.isEmpty() ? text(ippErrorString(cupsLastError())) : message;
}

// libcups reports a missing server differently per request ("printer does not exist",
// "internal error"), so a failed request is followed by a plain connection attempt.
bool serverAnswers(QString *why)
{
    // A server name starting with '/' is a local socket path, anything else a host at the IPP
    // port; one connection attempt with a 5000 ms timeout. On failure `why` is overwritten with
    // where it tried and the system error text.
    const char *server = cupsServer();
    http_t *http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http) {
        // errno is saved at once, before the string building below can change it.
        const int error = errno;
        const QString where = server && server[0] == '/' ? text(server) : u"%1:%2"_s.arg(text(server)).arg(ippPort());
        *why = u"%1: %2"_s.arg(where, text(std::strerror(error)));
        return false;
    }
    httpClose(http);
    return true;
}

} // namespace

PrintSystem::Queues PrintSystem::queues()
{
    Queues result;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        QString name = text(dests[i].name);
        // An instance is appended after a slash ("queue/instance"), the form queue(), newestJob()
        // and cancelJob() split again.
        if (dests[i].instance)
            name += u'/' + text(dests[i].instance);
        result.names.append(name);
        if (dests[i].is_default)
            result.defaultName = name;
    }
    cupsFreeDests(count, dests);
    // Zero destinations may mean no queues or no server, so only then is a connection tried; its
    // failure text goes to result.error.
    result.reachable = count > 0 || serverAnswers(&result.error);
    return result;
}

PrintSystem::QueueState PrintSystem::queue(const QString &name)
{
    QueueState state;
    const qsizetype slash = name.indexOf(u'/');
    // Splits at the first slash: the part before is the queue, the rest its instance.
    const QByteArray queueName = (slash < 0 ? name : name.left(slash)).toLocal8Bit();
    const QByteArray instance = slash < 0 ? QByteArray() : name.mid(slash + 1).toLocal8Bit();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queueName.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        state.message = lastErrorText();
        // When the server answers, the queue is simply missing and libcups' message stays;
        // otherwise the connection failure replaces it.
        state.reachable = serverAnswers(&state.message);
        return state;
    }
    state.reachable = true;
    state.exists = true;
    // A missing option counts as accepting; only the literal "false" refuses.
    state.accepting = option(dest, "printer-is-accepting-jobs") != u"false"_s;
    // A missing or non-numeric state reads as 0, which is not the stopped state.
    state.paused = option(dest, "printer-state").toInt() == IPP_PSTATE_STOPPED;
    state.message = option(dest, "printer-state-message");
    // cupsGetNamedDest returned a single destination, so it is freed with a count of 1.
    cupsFreeDests(1, dest);
    return state;
}

PrintSystem::Submission PrintSystem::lastSubmission()
{
    Submission submission;
    // Reads the status of the last libcups request on this thread, so this must be called right
    // after the submission, before any other libcups call.
    const ipp_status_t status = cupsLastError();
    // Statuses below the client errors are successes, some with a remark.
    if (status < IPP_STATUS_ERROR_BAD_REQUEST)
        return submission;
    submission.failed = true;
    submission.error = lastErrorText();
    // The job's error text is replaced by the connection failure only when the server does not
    // answer.
    submission.unreachable = !serverAnswers(&submission.error);
    return submission;
}

PrintSystem::Job PrintSystem::newestJob(const QString &name)
{
    Job job;
    const QByteArray queueName = name.section(u'/', 0, 0).toLocal8Bit();
    cups_job_t *jobs = nullptr;
    // Only this user's jobs (the 1), in every state; the highest id is kept, and with no jobs the
    // id stays 0.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queueName.constData(), 1, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id <= job.id)
            continue;
        job.id = jobs[i].id;
        job.held = jobs[i].state == IPP_JSTATE_HELD;
        // Every state before cancelled (pending, held, processing, stopped) counts as active.
        job.active = jobs[i].state < IPP_JSTATE_CANCELED;
    }
    cupsFreeJobs(count, jobs);
    return job;
}

bool PrintSystem::cancelJob(const QString &name, int id)
{
    // The instance part is dropped, since jobs belong to the queue itself.
    const QByteArray queueName = name.section(u'/', 0, 0).toLocal8Bit();
    return cupsCancelJob2(CUPS_HTTP_DEFAULT, queueName.constData(), id, 0) == IPP_STATUS_OK;
}
