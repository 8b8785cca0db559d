// A versioned file of a page model that can be opened again and renders identically.
#pragma once

#include "printing/pagemodel.h"

class ReportArchive
{
public:
    static constexpr quint32 Magic = 0x50455241;  // "PERA"
    static constexpr quint16 Version = 1;

    // Writes atomically; ModuleError with the file error on failure.
    static void save(const PageModel &pages, const QString &path);
    // ModuleError "not a report archive", "archive version N is not supported" or
    // "archive is truncated or damaged" for bad files, the file error when unreadable.
    static PageModel load(const QString &path);

    static QByteArray toBytes(const PageModel &pages);
    static PageModel fromBytes(const QByteArray &bytes);
};
