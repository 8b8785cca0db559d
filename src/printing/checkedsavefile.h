// A file replaced atomically and only once every byte of it reached the disk.
#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// QSaveFile with every failure checked: a short write, a buffer flush or an fsync that
// fails (a full disk) keeps the earlier file as it was and throws ModuleError with
// `failure` ("Não foi possível gravar o arquivo PDF \"%1\"") followed by the system's reason. Qt 6.4's
// commit() alone reports success when its final flush failed.
class CheckedSaveFile
{
public:
    CheckedSaveFile(const QString &path, const QString &failure);
    // Drops the temporary file unless commit() succeeded.
    ~CheckedSaveFile();
    CheckedSaveFile(const CheckedSaveFile &) = delete;
    CheckedSaveFile &operator=(const CheckedSaveFile &) = delete;

    // Opens the temporary file beside the target; throws when it cannot be created.
    void open();
    // The open device, for writers that stream into it (QPdfWriter).
    QIODevice *device() { return &m_file; }
    // Writes all of `data`; throws when the device cannot take it.
    void write(QByteArrayView data);
    // Flushes, syncs and renames over the target; throws on any failure or on any
    // earlier failed write through device(), leaving the target untouched.
    void commit();

private:
    // The system's reason for the failed write.
    QString reason();
    [[noreturn]] void fail(const QString &reason);

    QSaveFile m_file;
    QString m_failure;
};
