// Starting the worker template and passing it the sessions' sockets.
#include "workertemplate.h"

#include "descriptorpassing.h"
#include "pidfd.h"
#include "workerclient.h"
#include "workerprotocol.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

WorkerTemplate::WorkerTemplate(QObject *parent) : QObject(parent)
{
    // Started now, so that the first login does not wait for the module to load.
    ensureRunning();
}

WorkerTemplate::~WorkerTemplate()
{
    QProcess *process = m_process;
    m_process = nullptr;
    delete m_notifier;
    if (m_control >= 0)
        close(m_control);
    if (process) {
        // The closed control socket ends it.
        process->disconnect(this);
        if (!process->waitForFinished(5000))
            process->kill();
        delete process;
    }
}

bool WorkerTemplate::ensureRunning()
{
    if (m_control >= 0)
        return true;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    const int childEnd = ends[1];
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // No display: nothing would start a session bus helper for a worker.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    process->setProcessEnvironment(env);
    // Its warnings (and its workers') go where the server's go.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setChildProcessModifier([childEnd] {
        constexpr int Fd = WorkerProtocol::TemplateControlFd;
        // dup2 onto itself would keep close-on-exec.
        if (childEnd == Fd)
            fcntl(Fd, F_SETFD, 0);
        else
            dup2(childEnd, Fd);
    });
    const auto ended = [this, process] {
        if (process == m_process)
            lost();
    };
    connect(process, &QProcess::finished, this, ended);
    connect(process, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    m_process = process;
    m_control = ends[0];
    fcntl(m_control, F_SETFL, fcntl(m_control, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_control, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WorkerTemplate::readAnswers);
    process->start(QCoreApplication::applicationFilePath(), {QString(WorkerProtocol::Command)});
    close(childEnd);
    return m_control >= 0;
}

void WorkerTemplate::spawn(int channel, WorkerClient *client)
{
    if (!ensureRunning()) {
        close(channel);
        return;
    }
    const quint64 number = ++m_lastRequest;
    // Queued in the control socket while the template is still loading the module.
    const bool sent = DescriptorPassing::send(m_control, number, channel);
    const int error = errno;
    close(channel);
    if (sent)
        m_pending.insert(number, client);
    else if (error != EAGAIN)
        lost();
}

void WorkerTemplate::readAnswers()
{
    for (;;) {
        quint64 number = 0;
        int pidfd = -1;
        const ssize_t got = DescriptorPassing::receive(m_control, &number, &pidfd);
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0) {
            lost();
            return;
        }
        const QPointer<WorkerClient> client = m_pending.take(number);
        if (pidfd < 0)
            continue;
        if (client) {
            client->setProcess(pidfd);
        } else {
            // Its login was given up on before it started.
            pidfd_send_signal(pidfd, SIGKILL, nullptr, 0);
            close(pidfd);
        }
    }
}

void WorkerTemplate::lost()
{
    m_pending.clear();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_control >= 0)
        close(m_control);
    m_control = -1;
    if (QProcess *process = m_process) {
        m_process = nullptr;
        process->disconnect(this);
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
        } else {
            connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
        }
    }
}
