// The activity log: daily text files in "LogPDV" beside the host executable, appended
// one notification per call.
#pragma once

#include <QDateTime>
#include <QString>

class ActivityLog
{
public:
    // Appends `msg` to `<baseDir>/LogPDV/<file>` as of `now`. A log folder that cannot be
    // created makes the call do nothing; any other file error throws ModuleError.
    static void append(const QString &baseDir, const QString &msg, const QString &nome,
                       const QDateTime &now);

    // `nome` + yymmdd + ".txt", or "Notificacoes_" + yymmdd + ".txt" when `nome` is empty.
    static QString fileName(const QString &nome, const QDate &day);

    // The lines written for `msg` (each ended by CR LF), in the locale's 8-bit encoding.
    static QByteArray lines(const QString &msg, const QDateTime &now);

    // Directory of the running program's executable (not of this library).
    static QString hostExecutableDir();
};
