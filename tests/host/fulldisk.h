// Test fixture: a folder on a nearly full disk, for the host program run as a child process.
// A small tmpfs when this process may mount one; otherwise the failwrite library preloaded
// into the child, which gives writes under the folder a budget of bytes the way a file
// system gives free space (the write that crosses it is cut short, later ones fail with
// ENOSPC). Either way the child sees "No space left on device".
#pragma once

#include <QProcessEnvironment>
#include <QString>

class FullDisk
{
public:
    // Makes `folder` (a new, empty folder) the disk.
    explicit FullDisk(const QString &folder);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Fills the disk but for about `bytes` (rounded up to whole pages on tmpfs). Files
    // written into the folder before stay as they are.
    void leaveFree(qint64 bytes);
    // `base` with what a child needs to see the disk as this fixture sets it.
    QProcessEnvironment environment(QProcessEnvironment base) const;
    // "tmpfs" or "failwrite": what stands for the disk, for test messages.
    QString kind() const { return m_mounted ? QStringLiteral("tmpfs") : QStringLiteral("failwrite"); }

private:
    QString m_folder;
    bool m_mounted = false;
    qint64 m_free = 0;
};
