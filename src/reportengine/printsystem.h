// What the print system (CUPS, through libcups) says about its queues and jobs: whether it
// answers at all, whether a queue accepts jobs or is paused, and how the last submission
// of this thread went. Qt's printer submits the job but keeps the answer to itself.
#pragma once

#include <QString>
#include <QStringList>

class PrintSystem
{
public:
    struct Queues
    {
        bool reachable = false;  // the print server answered
        QStringList names;       // queues a person may print to
        QString defaultName;     // the system's default queue, empty when none
        // Where and why the print server did not answer, to follow "o serviço de impressão
        // não responde": "em localhost:631 (conexão recusada)".
        QString error;
    };

    struct QueueState
    {
        bool reachable = false;  // the print server answered
        bool exists = false;
        bool accepting = false;  // takes new jobs
        bool paused = false;     // stopped: jobs wait in the queue
        // The queue's own state message, or the print system's error; where and why, as
        // Queues::error, when the server did not answer.
        QString message;
    };

    struct Submission
    {
        bool failed = false;
        bool unreachable = false;  // the print server did not answer
        QString error;             // the print system's words; as Queues::error when unreachable
    };

    struct Job
    {
        int id = 0;          // 0 when no job of this user is known on the queue
        bool held = false;   // waits until someone releases it
        bool active = false; // not yet printed, cancelled or aborted
    };

    // Every queue of the print server; asks it each time.
    static Queues queues();

    // The state of queue `name` ("queue" or "queue/instance"). Also sets this thread's
    // last print-system error, so lastSubmission() after it describes only later requests.
    static QueueState queue(const QString &name);

    // How this thread's last request to the print system ended: called right after Qt's
    // printer has submitted a job, it is that submission's outcome.
    static Submission lastSubmission();

    // The newest job of the current user on queue `name`.
    static Job newestJob(const QString &name);

    // Cancels job `id` of queue `name`; false when the print system refused.
    static bool cancelJob(const QString &name, int id);
};
