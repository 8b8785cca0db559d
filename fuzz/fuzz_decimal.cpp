// Decimal text as databases and filter literals give it: any text either parses or is
// refused; a parsed value prints as text that parses back to itself.
#include "data/decimal.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        Decimal d;
        if (!Decimal::fromString(text, d, separator))
            continue;
        Decimal again;
        if (!Decimal::fromString(d.toString(), again) || again != d || again.scale() != d.scale())
            __builtin_trap();
        (void)d.toDouble();
        bool fits = false;
        (void)d.toInt64(&fits);
        for (const int scale : {0, 2, Decimal::MaxScale}) {
            try {
                (void)d.rescaled(scale);
            } catch (...) {
                // Too many digits for that scale: refused, as it should be.
            }
        }
    }
    return 0;
}
