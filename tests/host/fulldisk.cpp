// A nearly full disk on tmpfs, or through the failwrite preload library.
#include "fulldisk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

namespace {
constexpr qint64 kPage = 4096;
const char kFiller[] = "filler";
}

FullDisk::FullDisk(const QString &folder) : m_folder(QDir(folder).absolutePath())
{
    QDir().mkpath(m_folder);
    // Only a privileged process may mount; CI runs without that as often as with it.
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=2m,mode=0700")
                == 0;
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void FullDisk::leaveFree(qint64 bytes)
{
    m_free = bytes;
    if (!m_mounted)
        return;
    // Fill every page, then give back as many as asked for.
    QFile filler(QDir(m_folder).filePath(QString::fromLatin1(kFiller)));
    filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const QByteArray page(kPage, '\0');
    while (filler.write(page) == kPage) {
    }
    filler.close();
    const qint64 pages = (bytes + kPage - 1) / kPage;
    filler.resize(std::max<qint64>(0, filler.size() / kPage * kPage - pages * kPage));
}

QProcessEnvironment FullDisk::environment(QProcessEnvironment base) const
{
    if (m_mounted)
        return base;
    base.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PE_FAILWRITE_LIBRARY));
    base.insert(QStringLiteral("PE_FAILWRITE_DIR"), m_folder);
    base.insert(QStringLiteral("PE_FAILWRITE_FREE"), QString::number(m_free));
    // A sanitizer build wants its runtime first; the preload library is harmless before it.
    const QString asan = base.value(QStringLiteral("ASAN_OPTIONS"));
    base.insert(QStringLiteral("ASAN_OPTIONS"),
                (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    return base;
}
