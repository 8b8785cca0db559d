// A versioned file of a page model that can be opened again and renders identically.
#pragma once

#include "reportengine/pagemodel.h"

class ReportArchive
{
public:
    static constexpr quint32 Magic = 0x50455241;  // "PERA"
    // 3: as 2, with the title, whether the outline shows and whether the report had no
    // rows; 2 (still read, without its
    // outline): the tables, each page in a block of its own and a page index, every block
    // with its CRC-32; 1 (still read, without its outline): everything in one block with a
    // CRC-16.
    static constexpr quint16 Version = 3;

    // Writes atomically, one page at a time; ModuleError with the file error on failure,
    // which leaves an earlier file as it was.
    static void save(const PageModel &pages, const QString &path);
    // Reads and checks every page. ModuleError "not a report archive", "archive version N
    // is not supported" or "archive is truncated or damaged" for bad files, the system's
    // reason in Portuguese when it cannot be opened (a missing file, a folder, no
    // permission) or is not a regular file. The messages do not name the file.
    static PageModel load(const QString &path);
    // Opens an archive for viewing: reads and checks its tables, its page index and its
    // first page, and reads each further page when it is first asked for (PageModel::page()
    // then throws ModuleError for a damaged one). An archive without an index (version 1)
    // is read whole. Errors as load().
    static PageModelPtr open(const QString &path);

    static QByteArray toBytes(const PageModel &pages);
    static PageModel fromBytes(const QByteArray &bytes);
};
