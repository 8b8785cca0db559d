// Oracle's TO_CHAR number and date models as the embedded engine implements them: the
// first line of the input is the model, the rest picks the value.
#include "plantdb/oracleformat.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Only crashes matter here: every result below is discarded, so the run checks that no model,
// value or setting makes the formatter fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    // Without a newline, the whole input is the model, `rest` stays empty and both values below
    // are zero.
    const QString model = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray rest = newline < 0 ? QByteArray() : input.mid(newline + 1);
    double real = 0;
    qint64 whole = 0;
    // leftJustified pads a short tail with zero bytes up to eight and leaves a longer one whole,
    // so the same first eight bytes are read once as a double (NaN and infinities included) and
    // once as a 64-bit integer.
    std::memcpy(&real, rest.leftJustified(sizeof real, '\0').constData(), sizeof real);
    std::memcpy(&whole, rest.leftJustified(sizeof whole, '\0').constData(), sizeof whole);
    for (const plantdb::NlsSettings &nls : {plantdb::NlsSettings::oracleDefaults(), plantdb::NlsSettings::plant()}) {
        (void)plantdb::OracleFormat::numberWithModel(real, model, nls);
        (void)plantdb::OracleFormat::numberWithModel(whole, model, nls);
        (void)plantdb::OracleFormat::numberText(real, nls);
    }
    (void)plantdb::OracleFormat::numberText(whole);
    // The modulus is 400 × 365 × 86400 = 12,614,400,000 seconds, about four centuries; the
    // remainder keeps the sign of `whole`, so negative values give dates before 1970.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(whole % (400LL * 365 * 86400), Qt::UTC);
    (void)plantdb::OracleFormat::dateWithModel(when, model);
    (void)plantdb::OracleFormat::parseDateText(model);
    return 0;
}
