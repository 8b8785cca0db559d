// An output file of the report's data, written as CheckedSaveFile writes: a regular file
// replaced only once every byte reached it (a failed write, a full disk included, leaves an
// earlier file as it was and is reported); a FIFO, a character device or "-" (standard
// output) written straight through; anything else refused.
#pragma once

#include "reportengine/checkedsavefile.h"

#include <QString>

class QByteArray;

class ExportFile
{
public:
    // Opens `path` for writing; `kind` names the file in messages ("JSON", "XLSX", "PDF").
    // Throws ModuleError with the file's error when it cannot be created or is refused.
    ExportFile(const QString &path, const QString &kind);
    // An uncommitted file is discarded.
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    // Throws ModuleError (and discards the file) when not every byte was written.
    void write(QByteArrayView bytes);
    // Flushes, checks and replaces the path. Throws ModuleError on any error.
    void commit();

    // Opens, writes and commits in one go.
    static void save(const QString &path, const QString &kind, const QByteArray &bytes);

private:
    // Every count, the final flush and the sync checked; the system's reason in messages.
    CheckedSaveFile m_file;
};
