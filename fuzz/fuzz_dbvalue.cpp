// Values as a plant file stores them, read into the column types the schema declares: the
// first line is the declared type, the second the stored text, the third the time zone
// (one of a few with gaps, half hours and a skipped day), and the bytes after it a double
// and a whole number as stored. Whatever the values, a conversion gives a value of the
// column's type or ModuleError; an exact decimal prints as text that reads back equal; a
// date reads the same through the per-day offset cache as without it, and its stored form
// reads back to the same moment; and a stored double read as an exact decimal without its
// text equals the one read from the engine's own text of it.
#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/decimal.h"
#include "data/localtimecache.h"
#include "data/typemap.h"
#include "data/valuetext.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const QString Column = u"PESO"_s;

void useZone(const QByteArray &line)
{
    static const char *const zones[] = {"America/Sao_Paulo", "Europe/London", "Australia/Lord_Howe",
                                        "Pacific/Apia", "America/St_Johns", "UTC"};
    static const char *current = nullptr;
    const char *zone = zones[0];
    for (const char *z : zones) {
        if (line == z)
            zone = z;
    }
    if (zone == current)
        return;
    current = zone;
    setenv("TZ", zone, 1);
    tzset();
}

// The engine's own text of a stored double, as a query reads it.
QString engineText(double value)
{
    static sqlite3 *db = [] {
        sqlite3 *opened = nullptr;
        sqlite3_open(":memory:", &opened);
        return opened;
    }();
    static sqlite3_stmt *select = [] {
        sqlite3_stmt *prepared = nullptr;
        sqlite3_prepare_v2(db, "SELECT ?1", -1, &prepared, nullptr);
        return prepared;
    }();
    sqlite3_reset(select);
    sqlite3_bind_double(select, 1, value);
    require(sqlite3_step(select) == SQLITE_ROW);
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)));
}

void checkDecimal(const QVariant &value, const ColumnType &type)
{
    require(value.metaType() == QMetaType::fromType<Decimal>());
    const Decimal d = value.value<Decimal>();
    if (type.scale >= 0)
        require(d.scale() == qBound(0, type.scale, int(Decimal::MaxScale)));
    Decimal again;
    require(Decimal::fromString(d.toString(), again) && again == d);
    // As a data-aware control shows it, with the module's separator.
    require(Decimal::fromString(valueText(value), again, FormatSettings::current().decimalSeparator) && again == d);
}

void checkTimestamp(const QByteArray &stored, const QDateTime &read)
{
    require(read.isValid());
    LocalTimeCache cache;
    QDateTime cached;
    try {
        cached = TypeMap::fromTimestampText(QUtf8StringView(stored), Column, cache).toDateTime();
    } catch (const ModuleError &) {
        __builtin_trap();
    }
    require(cached.date() == read.date() && cached.time() == read.time());
    // A day the cache found one offset for names the same moment; on a day of a change it
    // hands the time to the C library as the plain read does, and an hour given twice is
    // then the library's to place (glibc places it after its previous answer).
    if (cached.timeSpec() != Qt::LocalTime)
        require(cached.toMSecsSinceEpoch() == read.toMSecsSinceEpoch());
    // The stored form keeps whole seconds.
    const QDateTime again = TypeMap::parseTimestamp(TypeMap::timestampText(read));
    const QTime seconds = read.time().addMSecs(-read.time().msec());
    require(again.isValid() && again.date() == read.date() && again.time() == seconds);
    (void)valueText(read);
}

void checkText(const QByteArray &stored, const ColumnType &type)
{
    QVariant value;
    try {
        value = TypeMap::fromText(QString::fromUtf8(stored), type, Column);
    } catch (const ModuleError &) {
        if (type.kind == ColumnType::Timestamp) {
            LocalTimeCache cache;
            try {
                (void)TypeMap::fromTimestampText(QUtf8StringView(stored), Column, cache);
            } catch (const ModuleError &) {
                return;
            }
            // Read through the cache but refused without it.
            __builtin_trap();
        }
        return;
    }
    if (type.kind != ColumnType::Untyped)
        require(value.metaType() == type.metaType());
    switch (type.kind) {
    case ColumnType::Exact: checkDecimal(value, type); break;
    case ColumnType::Timestamp: checkTimestamp(stored, value.toDateTime()); break;
    default: (void)valueText(value); break;
    }
}

void checkDouble(double v, const ColumnType &type)
{
    // The engine stores NaN as NULL: no double read is one.
    if (std::isnan(v))
        return;
    const QString text = engineText(v);
    QVariant read;
    bool refused = false;
    try {
        read = TypeMap::fromDouble(v, text, type, Column);
    } catch (const ModuleError &) {
        refused = true;
    }
    QVariant exact;
    if (TypeMap::exactFromDouble(v, type, exact)) {
        require(!refused);
        const Decimal a = exact.value<Decimal>();
        const Decimal b = read.value<Decimal>();
        require(a == b && a.scale() == b.scale());
    }
    if (!refused)
        (void)valueText(read);
}

void checkInteger(qint64 v, const ColumnType &type)
{
    QVariant read;
    try {
        read = TypeMap::fromInteger(v, type, Column);
    } catch (const ModuleError &) {
        return;
    }
    if (type.kind == ColumnType::Exact)
        require(read.value<Decimal>() == Decimal(v));
    (void)valueText(read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool brazilian = [] {
        FormatSettings::current() = FormatSettings::brazilian();
        return true;
    }();
    (void)brazilian;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> lines = input.split('\n');
    while (lines.size() < 4)
        lines.append(QByteArray());
    const QByteArray numbers = input.mid(lines[0].size() + lines[1].size() + lines[2].size() + 3);
    useZone(lines[2]);

    const ColumnType declared = TypeMap::forDeclared(QString::fromUtf8(lines[0]));
    checkText(lines[1], declared);

    double real = 0;
    qint64 whole = 0;
    std::memcpy(&real, numbers.leftJustified(sizeof real, '\0').constData(), sizeof real);
    std::memcpy(&whole, numbers.mid(8).leftJustified(sizeof whole, '\0').constData(), sizeof whole);
    const ColumnType types[] = {declared,
                                {ColumnType::Exact, 0},
                                {ColumnType::Exact, 2},
                                {ColumnType::Exact, 3},
                                {ColumnType::Exact, 15},
                                {ColumnType::Exact, -1},
                                {ColumnType::Int8, -1},
                                {ColumnType::Int32, -1},
                                {ColumnType::Int64, -1},
                                {ColumnType::Text, -1}};
    for (const ColumnType &type : types) {
        checkDouble(real, type);
        checkInteger(whole, type);
    }
    return 0;
}
