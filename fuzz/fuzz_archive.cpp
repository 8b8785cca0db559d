// Report archive files as `preembarque view` opens them: whole files, header and checksum
// included.
#include "archivetarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readAndDrawArchive(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
