// The host connection block handed to DBSyncXE: any bytes read as KEY=value lines.
#include "module/hostblock.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The host passes a zero-terminated block: the text ends at the first zero byte.
    const QByteArray block(reinterpret_cast<const char *>(data), qsizetype(size));
    const HostBlock parsed = HostBlock::fromLocal8Bit(block.constData());
    for (const QString &key : {HostBlock::ServerName, HostBlock::UserName, HostBlock::Password,
                               HostBlock::DefaultCompany})
        (void)parsed.value(key);
    return 0;
}
