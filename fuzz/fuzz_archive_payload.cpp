// The archive's payload behind a valid header: the input is the payload, and the length
// and checksum are computed for it (the version 1 layout: one payload and its CRC-16), so
// that mutations reach the page tables instead of stopping at the checksum.
#include "archivetarget.h"

#include "reportengine/reportarchive.h"

#include <QDataStream>
#include <QIODevice>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray archive;
    QDataStream s(&archive, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << ReportArchive::Magic << quint16(1) << payload << quint16(qChecksum(payload));
    readAndDrawArchive(archive);
    return 0;
}
