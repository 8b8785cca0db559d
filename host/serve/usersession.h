// One logged-in user: their session worker (their own module session), the report page's
// lists, the anti-forgery token of their page, and the reports they asked for, made one
// at a time by the worker.
#pragma once

#include "reportrequest.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QJsonObject;
class WorkerClient;

struct ListEntry
{
    QString code, text;
};

struct SessionLists
{
    QList<ListEntry> companies, destinations;
    int preselectedCompany = -1;  // position in companies, -1 for none
};

struct ReportJob
{
    enum class State { Queued, Running, Done, Failed, Cancelled };
    int id = 0;
    ReportRequest request;
    State state = State::Queued;
    int laidOut = 0;  // pages laid out so far
    int written = 0;  // PDF pages written so far
    int total = 0;    // pages, once known
    bool empty = false;  // the selection matched no row
    QString message;  // why it failed
    QString file;
};

class UserSession : public QObject
{
    Q_OBJECT
public:
    // Takes `worker`, already logged in; reports go to files in `folder`, which it owns.
    UserSession(const QString &user, WorkerClient *worker, SessionLists lists, const QString &folder,
                QObject *parent = nullptr);
    ~UserSession() override;

    const QString &user() const { return m_user; }
    const SessionLists &lists() const { return m_lists; }
    // The anti-forgery token every form post of this session carries.
    const QByteArray &formToken() const { return m_formToken; }

    void touch() { m_lastUse.start(); }
    qint64 idleMs() const { return m_lastUse.elapsed(); }

    // Queues a report; returns its id, or -1 when this session already waits for enough.
    int submit(const ReportRequest &request);
    // The report with `id`, or null.
    const ReportJob *job(int id) const;
    // Stops a report that waits or runs; false when there is none such.
    bool cancel(int id);

Q_SIGNALS:
    // The worker ended on its own (it crashed): the session cannot go on.
    void workerLost();

private:
    void onMessage(const QJsonObject &message);
    void startNext();
    ReportJob *find(int id);
    void removeFile(ReportJob &job);
    void pruneFinished();

    QString m_user;
    WorkerClient *m_worker;
    SessionLists m_lists;
    QString m_folder;
    QByteArray m_formToken;
    QElapsedTimer m_lastUse;
    QList<ReportJob> m_jobs;
    int m_nextId = 1;
    bool m_busy = false;
};
