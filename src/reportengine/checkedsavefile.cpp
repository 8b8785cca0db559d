// Output files through the system's own calls, so that each failure keeps its errno for
// the message, and the kind of file decides between an atomic replace and writing through.
#include "reportengine/checkedsavefile.h"

#include "common/moduleerror.h"
#include "common/systemerror.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kBufferBytes = 256 * 1024;

// SIGPIPE held back while a stream is written: a reader that went away is an EPIPE to
// report, not the end of the host process. A SIGPIPE the write raised is taken back.
class SigpipeHeld
{
public:
    explicit SigpipeHeld(bool hold) : m_hold(hold)
    {
        if (!m_hold)
            return;
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeHeld()
    {
        if (!m_hold)
            return;
        sigset_t pending;
        if (!m_wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeHeld(const SigpipeHeld &) = delete;
    SigpipeHeld &operator=(const SigpipeHeld &) = delete;

private:
    bool m_hold;
    bool m_wasPending = false;
    sigset_t m_pipe;
    sigset_t m_old;
};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString randomSuffix()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < 8; ++i)
        out += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return out;
}

// What follows the refusal of a file that can take no report.
QString outputKinds()
{
    return u"; o relatório é gravado num arquivo comum, num pipe (FIFO), num dispositivo de caracteres "
           u"ou na saída padrão (-)"_s;
}

} // namespace

// Writes to a file descriptor through a buffer, keeping the errno of the first failure.
class OutputDevice : public QIODevice
{
public:
    OutputDevice(int fd, bool stream) : m_fd(fd), m_stream(stream)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    int error() const { return m_error; }

    bool flushBuffer()
    {
        if (m_error != 0)
            return false;
        const bool ok = writeAll(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        if (m_buffer.size() + size > kBufferBytes && !flushBuffer())
            return -1;
        if (size >= kBufferBytes)
            return writeAll(data, size) ? size : -1;
        m_buffer.append(data, size);
        return size;
    }

private:
    bool writeAll(const char *data, qint64 size)
    {
        const SigpipeHeld held(m_stream && size > 0);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(std::min<qint64>(size, 1 << 30)));
            if (n > 0) {
                data += n;
                size -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A descriptor set non-blocking by whoever handed it over.
                pollfd ready{m_fd, POLLOUT, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            m_error = n < 0 ? errno : EIO;
            setErrorString(systemErrorText(m_error));
            return false;
        }
        return true;
    }

    int m_fd;
    bool m_stream;
    int m_error = 0;
    QByteArray m_buffer;
};

CheckedSaveFile::CheckedSaveFile(const QString &path, const QString &failure)
    : m_path(path), m_failure(failure.arg(path))
{
}

CheckedSaveFile::~CheckedSaveFile()
{
    discard();
}

void CheckedSaveFile::discard() noexcept
{
    m_device.reset();
    if (m_ownsFd && m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
}

void CheckedSaveFile::fail(const QString &reason)
{
    discard();
    throw ModuleError(m_failure + u": "_s + reason + u'.');
}

void CheckedSaveFile::failErrno(int error)
{
    fail(systemErrorText(error));
}

QIODevice *CheckedSaveFile::device()
{
    return m_device.get();
}

void CheckedSaveFile::open()
{
    if (m_path == u"-"_s) {
        m_fd = STDOUT_FILENO;
        m_stream = true;
        m_device = std::make_unique<OutputDevice>(m_fd, true);
        return;
    }
    if (m_path.isEmpty())
        failErrno(ENOENT);
    struct stat st;
    if (::stat(encoded(m_path).constData(), &st) != 0) {
        if (errno != ENOENT)
            failErrno(errno);
        // A new file; behind a dangling symbolic link, the file the link names.
        const QFileInfo info(m_path);
        openTemporary(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath(), false, 0);
        return;
    }
    switch (st.st_mode & S_IFMT) {
    case S_IFREG:
        openTemporary(QFileInfo(m_path).canonicalFilePath(), true, st.st_mode & 07777);
        return;
    case S_IFIFO:
    case S_IFCHR:
        break;
    case S_IFDIR:
        failErrno(EISDIR);
    case S_IFSOCK:
        fail(u"é um socket"_s + outputKinds());
    case S_IFBLK:
        fail(u"é um dispositivo de blocos (um disco ou uma partição)"_s + outputKinds());
    default:
        fail(u"não é um arquivo comum"_s + outputKinds());
    }
    // Opening a FIFO waits for its reader; it is never created, truncated or replaced.
    int fd;
    do
        fd = ::open(encoded(m_path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        failErrno(errno);
    m_fd = fd;
    m_ownsFd = true;
    if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        fail(u"o arquivo mudou de tipo enquanto era aberto"_s);
    m_stream = true;
    m_device = std::make_unique<OutputDevice>(m_fd, true);
}

void CheckedSaveFile::openTemporary(const QString &target, bool replaces, unsigned mode)
{
    m_target = target;
    const QFileInfo info(target);
    const QString prefix = info.absolutePath() + u"/."_s + info.fileName() + u'.';
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QString candidate = prefix + randomSuffix();
        // 0666 less the umask, as a new file gets.
        const int fd = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_ownsFd = true;
            m_temporary = candidate;
        } else if (errno != EEXIST) {
            failErrno(errno);
        }
    }
    if (m_fd < 0)
        failErrno(EEXIST);
    // The replaced file's permissions stay.
    if (replaces)
        ::fchmod(m_fd, mode_t(mode));
    m_device = std::make_unique<OutputDevice>(m_fd, false);
}

void CheckedSaveFile::write(QByteArrayView data)
{
    if (!m_device || m_device->write(data.data(), data.size()) != data.size())
        failErrno(m_device ? m_device->error() : EBADF);
}

void CheckedSaveFile::flush()
{
    if (!m_device || !m_device->flushBuffer())
        failErrno(m_device ? m_device->error() : EBADF);
}

void CheckedSaveFile::save(const QString &path, const QString &failure, QByteArrayView data)
{
    CheckedSaveFile file(path, failure);
    file.open();
    file.write(data);
    file.commit();
}

void CheckedSaveFile::commit()
{
    flush();
    if (m_stream) {
        m_device.reset();
        if (m_ownsFd && ::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
            failErrno(errno);
        return;
    }
    // Some file systems report a full disk only at the sync, or even at the close.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        failErrno(errno);
    m_device.reset();
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        failErrno(errno);
    // What took the regular file's place meanwhile is never replaced.
    struct stat st;
    if (::lstat(encoded(m_target).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        fail(u"deixou de ser um arquivo comum durante a gravação e não foi substituído"_s);
    if (::rename(encoded(m_temporary).constData(), encoded(m_target).constData()) != 0)
        failErrno(errno);
    m_temporary.clear();
}

bool CheckedSaveFile::sameFile(const QString &path, const QString &other)
{
    const auto identify = [](const QString &p, struct stat &st) {
        return p == u"-"_s ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(encoded(p).constData(), &st) == 0;
    };
    struct stat a, b;
    return identify(path, a) && identify(other, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
