// A logged-in user's reports, queued to their worker.
#include "usersession.h"

#include "sessiontoken.h"
#include "workerclient.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Reports waiting or running per session, and finished ones kept for their downloads.
constexpr int MaxUnfinished = 3;
// With MaxUnfinished at 3, a session holds at most 3 waiting or running reports plus 4 finished
// ones.
constexpr int MaxFinished = 4;

// Done, Failed and Cancelled are the finished states.
bool finished(const ReportJob &job)
{
    return job.state != ReportJob::State::Queued && job.state != ReportJob::State::Running;
}

} // namespace

// The session takes the worker as its child. From now on the worker's messages come here, and its
// end is reported as workerLost.
UserSession::UserSession(const QString &user, WorkerClient *worker, SessionLists lists, const QString &folder,
                         QObject *parent)
    : QObject(parent), m_user(user), m_worker(worker), m_lists(std::move(lists)), m_folder(folder),
      m_formToken(SessionToken::create())
{
    m_worker->setParent(this);
    connect(m_worker, &WorkerClient::message, this, &UserSession::onMessage);
    connect(m_worker, &WorkerClient::ended, this, &UserSession::workerLost);
    m_lastUse.start();
}

UserSession::~UserSession()
{
    m_worker->stopAndDelete();
    QDir(m_folder).removeRecursively();
}

// Waiting and running jobs count toward the limit; finished ones do not.
int UserSession::submit(const ReportRequest &request)
{
    const auto unfinished = std::count_if(m_jobs.cbegin(), m_jobs.cend(), [](const ReportJob &j) { return !finished(j); });
    if (unfinished >= MaxUnfinished)
        return -1;
    ReportJob job;
    job.id = m_nextId++;
    job.request = request;
    // With id 3 and an extension of "pdf", the file is "3.pdf" in the session folder.
    job.file = QDir(m_folder).filePath(u"%1.%2"_s.arg(job.id).arg(request.extension()));
    m_jobs.append(job);
    startNext();
    return job.id;
}

const ReportJob *UserSession::job(int id) const
{
    for (const ReportJob &j : m_jobs)
        if (j.id == id)
            return &j;
    return nullptr;
}

ReportJob *UserSession::find(int id)
{
    for (ReportJob &j : m_jobs)
        if (j.id == id)
            return &j;
    return nullptr;
}

// A queued job was never sent, since only one job at a time reaches the worker, so it is cancelled
// locally. A running one stays Running until the worker's "fim" arrives.
bool UserSession::cancel(int id)
{
    ReportJob *j = find(id);
    if (!j || finished(*j))
        return false;
    if (j->state == ReportJob::State::Queued) {
        j->state = ReportJob::State::Cancelled;
        pruneFinished();
        return true;
    }
    // The worker answers with the run's end, cancelled or, when it was too late, done.
    m_worker->send({{u"tipo"_s, u"cancelar"_s}, {u"id"_s, id}});
    return true;
}

// m_busy keeps one job at a time on the worker; onMessage clears it on "fim" and calls this again.
void UserSession::startNext()
{
    if (m_busy)
        return;
    for (ReportJob &j : m_jobs) {
        if (j.state != ReportJob::State::Queued)
            continue;
        j.state = ReportJob::State::Running;
        m_busy = true;
        m_worker->send({{u"tipo"_s, u"relatorio"_s},
                        {u"id"_s, j.id},
                        {u"empresa"_s, j.request.company},
                        {u"data"_s, j.request.date},
                        {u"destino"_s, j.request.destination},
                        {u"pedido"_s, j.request.order},
                        {u"dispositivo"_s, j.request.device},
                        {u"arquivo"_s, j.file}});
        return;
    }
}

// Messages for unknown or non-running jobs are dropped. A message without an id reads as 0, which
// no job has, because ids start at 1.
void UserSession::onMessage(const QJsonObject &message)
{
    const QString kind = message.value(u"tipo"_s).toString();
    ReportJob *j = find(message.value(u"id"_s).toInt());
    if (!j || j->state != ReportJob::State::Running)
        return;
    if (kind == u"progresso"_s) {
        const int done = message.value(u"feitas"_s).toInt();
        const int total = message.value(u"total"_s).toInt();
        // Stage 1 is layout and keeps an earlier total when it reports 0; stage 2 is writing and
        // always sets the total.
        if (message.value(u"etapa"_s).toInt() == 1) {
            j->laidOut = done;
            if (total > 0)
                j->total = total;
        } else {
            j->written = done;
            j->total = total;
        }
        return;
    }
    if (kind != u"fim"_s)
        return;
    m_busy = false;
    if (message.value(u"ok"_s).toBool()) {
        j->state = ReportJob::State::Done;
        j->empty = message.value(u"vazio"_s).toBool();
        j->total = message.value(u"paginas"_s).toInt();
    } else {
        j->state = message.value(u"cancelado"_s).toBool() ? ReportJob::State::Cancelled : ReportJob::State::Failed;
        j->message = message.value(u"mensagem"_s).toString();
        // A failed or cancelled run's partial file is removed at once.
        removeFile(*j);
    }
    pruneFinished();
    startNext();
}

void UserSession::removeFile(ReportJob &job)
{
    QFile::remove(job.file);
}

// Walks from newest to oldest, keeping the newest 4 finished jobs: with 6 finished, the two oldest
// lose their files and entries. Going backwards keeps removeAt from shifting indices not yet
// visited.
void UserSession::pruneFinished()
{
    qsizetype kept = 0;
    for (qsizetype i = m_jobs.size() - 1; i >= 0; --i) {
        if (!finished(m_jobs.at(i)))
            continue;
        if (++kept > MaxFinished) {
            removeFile(m_jobs[i]);
            m_jobs.removeAt(i);
        }
    }
}
