// The activity log writer.
#include "session/activitylog.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Builds the error from the file's path, with native separators, and its current errorString; used
// when open fails and when close reports an error.
[[noreturn]] void throwFileError(const QFile &file)
{
    throw ModuleError(u"Não foi possível gravar o arquivo de registro \"%1\": %2"_s.arg(
        QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

} // namespace

QString ActivityLog::fileName(const QString &nome, const QDate &day)
{
    // Only the date part counts: the day is taken at midnight and formatted with the yymmdd
    // pattern, so every call on the same day appends to the same file.
    const QString stamp = formatDateTime(u"yymmdd", QDateTime(day, QTime(0, 0)));
    return (nome.isEmpty() ? u"Notificacoes_"_s : nome) + stamp + u".txt"_s;
}

QByteArray ActivityLog::lines(const QString &msg, const QDateTime &now)
{
    QString text;
    // The order matters: a message containing both INICIO and FIM is treated as INICIO. Only
    // ordinary messages get the timestamp and " - " prefix, and FIM adds an empty line after
    // itself.
    if (msg.contains(u"INICIO"_s))
        text = msg + u"\r\n"_s;
    else if (msg.contains(u"FIM"_s))
        text = msg + u"\r\n\r\n"_s;
    else
        text = formatDateTime(u"dd/mm/yyyy hh:mm:ss", now) + u" - "_s + msg + u"\r\n"_s;
    return text.toLocal8Bit();
}

void ActivityLog::append(const QString &baseDir, const QString &msg, const QString &nome,
                         const QDateTime &now)
{
    const QString folder = QDir(baseDir).filePath(u"LogPDV"_s);
    // An existing folder skips mkpath; a folder that cannot be created ends the call quietly, with
    // no exception.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return;

    QFile file(QDir(folder).filePath(fileName(nome, now.date())));
    // Append creates a missing file; an existing one is only ever extended.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throwFileError(file);
    const QByteArray data = lines(msg, now);
    // A short write or a failed flush both throw. The error text is read before close so the
    // message reports the write's own failure.
    if (file.write(data) != data.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        throw ModuleError(u"Não foi possível gravar o arquivo de registro \"%1\": %2"_s.arg(
            QDir::toNativeSeparators(file.fileName()), error));
    }
    file.close();
    // Close can still fail while flushing, so its error is checked as well.
    if (file.error() != QFileDevice::NoError)
        throwFileError(file);
}

QString ActivityLog::hostExecutableDir()
{
    // On Linux this link resolves to the running program's executable. When it cannot be read, the
    // empty result falls back to the current working directory.
    const QString exe = QFile::symLinkTarget(u"/proc/self/exe"_s);
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}
