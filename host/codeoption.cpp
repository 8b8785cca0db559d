// Whole-number codes on the command line.
#include "codeoption.h"

#include "command.h"

using namespace Qt::StringLiterals;

double codeOption(const QString &text, const QString &option)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // toLongLong fails for "1,5", "NaN" or an empty string.
    if (!ok || value < 0)
        throw UsageError{option + u" precisa de um número inteiro, não \""_s + text + u"\""_s};
    // 2^53 itself is still accepted; 2^53 + 1 is the first value refused.
    if (value > (1LL << 53))
        throw UsageError{option + u": o número \""_s + text + u"\" é grande demais"_s};
    return double(value);
}
