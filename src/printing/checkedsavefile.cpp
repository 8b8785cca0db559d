// Atomic file replacement that never reports a failed write as success.
#include "printing/checkedsavefile.h"

#include "common/moduleerror.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

CheckedSaveFile::CheckedSaveFile(const QString &path, const QString &failure)
    : m_file(path), m_failure(failure.arg(path))
{
}

CheckedSaveFile::~CheckedSaveFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

QString CheckedSaveFile::reason()
{
    // A write cut short leaves no error, or "Unknown error"; writing the rest of the
    // buffer makes the system say why.
    m_file.flush();
    return m_file.errorString();
}

void CheckedSaveFile::fail(const QString &reason)
{
    m_file.cancelWriting();
    throw ModuleError(m_failure + u": "_s + reason);
}

void CheckedSaveFile::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw ModuleError(m_failure + u": "_s + m_file.errorString());
}

void CheckedSaveFile::write(QByteArrayView data)
{
    // A short count is no error yet: the next write of the rest tells whether one is.
    for (qsizetype done = 0; done < data.size();) {
        const qint64 n = m_file.write(data.data() + done, data.size() - done);
        if (n <= 0 || m_file.error() != QFileDevice::NoError)
            fail(reason());
        done += n;
    }
}

void CheckedSaveFile::commit()
{
    if (m_file.error() != QFileDevice::NoError || !m_file.flush() || m_file.error() != QFileDevice::NoError)
        fail(reason());
    // commit() syncs too but ignores the result; some file systems report a full disk
    // only here.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!m_file.commit())
        throw ModuleError(m_failure + u": "_s + m_file.errorString());
}
