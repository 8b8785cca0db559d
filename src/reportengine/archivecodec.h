// The values of a report archive: a page model's tables and its pages as QDataStream data.
// Everything read is checked before it is used, so a damaged file can never index past a
// table nor hand a device absurd sizes.
#pragma once

#include "reportengine/pagemodel.h"

class QDataStream;

namespace ArchiveCodec {

// ModuleError "O arquivo de relatório está truncado ou danificado."
[[noreturn]] void damaged();
// Refuses a stream in error or a count of items that the bytes left cannot hold.
void checkCount(QDataStream &s, quint32 count, qint64 minBytesEach);

// Page size, document name, fonts, text styles, pens, fills and outline; from version 3
// on the title, whether the outline shows and whether the report had no rows. Earlier versions' outlines, titled with the
// engine's internal names, are read but not shown.
void writeTables(QDataStream &s, const PageModel &m);
void readTables(QDataStream &s, PageModel &m, quint16 version);
// Refuses outline nodes of pages the archive lacks.
void checkOutline(const PageModel &m, int pageCount);

// One page: its text pool, items and text lines; `tables` is the model whose style tables
// the items refer to.
void writePage(QDataStream &s, const PageData &page);
PageData readPage(QDataStream &s, const PageModel &tables);

} // namespace ArchiveCodec
