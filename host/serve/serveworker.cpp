// The worker template, a fork server. Starting a program and loading the module (dynamic
// linking of Qt and the module, relocations, page faults, the font configuration) took about
// a quarter of each login's CPU, more than half as much as its two password checks; a fork of
// a process that has done them once pays none of it. Each session still gets a process of
// its own, forked from a template that never held a user's data, a secret or a thread: the
// template creates no application object, makes no module call and only waits on its control
// socket (fd 3, from the server) and for its children, so its one thread is the one the
// child inherits.
//
// Control messages (SOCK_SEQPACKET, descriptorpassing.h): the server sends a request number
// with the new session's socket; the template forks a session worker that serves it and
// answers the same number with the worker's pidfd (none when the fork failed). The template
// reaps its children, and ends when the server closes the control socket.
#include "serveworker.h"

#include "../moduleloader.h"
#include "descriptorpassing.h"
#include "pidfd.h"
#include "sessionworker.h"
#include "workerprotocol.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <sodium.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool isControlSocket(int fd)
{
    int type = 0;
    socklen_t size = sizeof type;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

qsizetype threadCount()
{
    return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Work that every session worker would repeat, done once before the forks; neither starts a
// thread or holds anything of a user's.
void warmUp()
{
    // The font configuration, whose XML files each worker's first text layout would parse.
    // Fonts installed later are seen once the server, and with it the template, restarts.
    FcInit();
    // The offscreen platform plugin each worker's application object loads, mapped and
    // relocated once; a worker pointed at another plugin loads that one itself.
    const QByteArray plugin =
        QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)) + "/platforms/libqoffscreen.so";
    dlopen(plugin.constData(), RTLD_NOW | RTLD_LOCAL);
}

void reapChildren(int signals)
{
    signalfd_siginfo info;
    while (read(signals, &info, sizeof info) > 0) {
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

} // namespace

int runServeWorker(const QStringList &args)
{
    constexpr int Control = WorkerProtocol::TemplateControlFd;
    if (!args.isEmpty() || !isControlSocket(Control)) {
        std::fputs("preembarque: serve-worker é iniciado por 'preembarque serve' e não recebe argumentos\n", stderr);
        return 2;
    }
    // Anything a library writes on standard output goes with the warnings.
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || sodium_init() < 0)
        return 1;
    ModuleLoader module;
    // A failure is each login's answer, as it would be from a worker of its own.
    const bool loaded = module.load();
    warmUp();
    if (threadCount() != 1) {
        std::fputs("preembarque serve-worker: o módulo iniciou threads ao ser carregado; as sessões não podem ser "
                   "criadas por fork\n",
                   stderr);
        return 1;
    }

    sigset_t childSignal;
    sigset_t previousMask;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    if (sigprocmask(SIG_BLOCK, &childSignal, &previousMask) != 0)
        return 1;
    const int children = signalfd(-1, &childSignal, SFD_CLOEXEC | SFD_NONBLOCK);
    if (children < 0)
        return 1;
    for (;;) {
        pollfd ready[2] = {{Control, POLLIN, 0}, {children, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (ready[1].revents != 0)
            reapChildren(children);
        if (ready[0].revents == 0)
            continue;
        quint64 number = 0;
        int channel = -1;
        const ssize_t got = DescriptorPassing::receive(Control, &number, &channel);
        if (got == 0 || (got < 0 && errno != EAGAIN))
            return 0;  // the server has gone
        if (channel < 0)
            continue;
        const pid_t pid = fork();
        if (pid == 0) {
            close(Control);
            close(children);
            sigprocmask(SIG_SETMASK, &previousMask, nullptr);
            // Reports are batch work: the server's answers (pages, logins, progress) come first.
            errno = 0;
            if (nice(10) == -1 && errno != 0)
                std::perror("preembarque serve-worker: nice");
            const int code = SessionWorker(module, loaded, channel).run();
            // The module session is closed; what exit() would add is the teardown of every
            // library the template loaded, which a process about to vanish does not need.
            std::fflush(nullptr);
            _exit(code);
        }
        // The session's socket lives on in the worker only; with no worker the server sees
        // it close, and the login ends there.
        close(channel);
        if (pid < 0)
            std::perror("preembarque serve-worker: fork");
        // Not reaped before this loop's next turn, so `pid` is still this child. A worker
        // the server could not stop is not left running.
        const int pidfd = pid > 0 ? pidfd_open(pid, 0) : -1;
        if (pid > 0 && pidfd < 0)
            kill(pid, SIGKILL);
        if (!DescriptorPassing::send(Control, number, pidfd) && pidfd >= 0)
            pidfd_send_signal(pidfd, SIGKILL, nullptr, 0);
        if (pidfd >= 0)
            close(pidfd);
    }
}
