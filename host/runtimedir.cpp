// A private runtime folder when the session has none.
#include "runtimedir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

void ensurePrivateRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray path = QFile::encodeName(QDir::tempPath())
                            + "/preembarque-runtime-" + QByteArray::number(quint64(getuid()));
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    // An existing folder counts only when it is ours, a real folder and closed to others:
    // anyone may create a name in /tmp first.
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || (st.st_mode & 0077) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
}
