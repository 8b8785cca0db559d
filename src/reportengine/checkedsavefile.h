// An output file written whole or not at all, that never replaces what is not a regular
// file: a regular file is replaced atomically once every byte reached the disk; a FIFO, a
// character device or standard output is written straight through.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;
class OutputDevice;

// Every failure (a short write, a flush or an fsync that fails, a full disk) throws
// ModuleError with `failure` ("Não foi possível gravar o arquivo PDF \"%1\"") followed by
// the system's reason in Portuguese, and keeps an earlier regular file as it was.
class CheckedSaveFile
{
public:
    // `path` "-" is standard output.
    CheckedSaveFile(const QString &path, const QString &failure);
    // Drops the temporary file unless commit() succeeded.
    ~CheckedSaveFile();
    CheckedSaveFile(const CheckedSaveFile &) = delete;
    CheckedSaveFile &operator=(const CheckedSaveFile &) = delete;

    // Opens the output. A path naming a regular file or nothing (after symbolic links) gets
    // a temporary file beside it, which commit() renames over it. A FIFO, a character
    // device or "-" is opened itself and written in order, with no temporary file (a FIFO
    // waits here for its reader). A folder, a socket or a block device is refused.
    void open();
    // Whether the output is written straight through: nothing earlier is kept on failure.
    bool isStream() const { return m_stream; }
    // The temporary file's path, readable once flush() returned; empty for a stream.
    QString temporaryPath() const { return m_temporary; }
    // The open device, for writers that stream into it (QPdfWriter).
    QIODevice *device();
    // Writes all of `data`; throws when the output cannot take it.
    void write(QByteArrayView data);
    // Hands every byte written so far to the system; throws on a failed write.
    void flush();
    // Flushes, syncs and renames over the target (a stream is only flushed); throws on any
    // failure, or on an earlier failed write through device(), leaving the target untouched.
    void commit();

    // Whether `path` and `other` are one file (the same device and inode); "-" is standard
    // output. False when either does not exist.
    static bool sameFile(const QString &path, const QString &other);

    // Opens `path`, writes all of `data` and commits, as one call.
    static void save(const QString &path, const QString &failure, QByteArrayView data);

private:
    [[noreturn]] void fail(const QString &reason);
    [[noreturn]] void failErrno(int error);
    void openTemporary(const QString &target, bool replaces, unsigned mode);
    void discard() noexcept;

    QString m_path;
    QString m_failure;
    QString m_target;     // the regular file replaced
    QString m_temporary;  // beside it, renamed over it by commit()
    int m_fd = -1;
    bool m_ownsFd = false;
    bool m_stream = false;
    std::unique_ptr<OutputDevice> m_device;
};
