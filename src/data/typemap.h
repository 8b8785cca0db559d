// The connection's map rules: which value type a result column arrives as, from an
// Oracle-like declared type or from a driver's precision and scale.
#pragma once

#include <QMetaType>
#include <QStringView>
#include <QVariant>

class LocalTimeCache;

struct ColumnType
{
    enum Kind { Int8, Int16, Int32, Int64, Double, Exact, Timestamp, Text, Blob, Untyped };
    Kind kind = Untyped;
    int scale = -1;  // places of an Exact column; -1 keeps the stored value's own

    QMetaType metaType() const;
    friend bool operator==(const ColumnType &, const ColumnType &) = default;
};

class TypeMap
{
public:
    // A database number of `precision` digits and `scale` places; `unconstrained` for a
    // NUMBER declared without precision.
    static ColumnType forNumber(int precision, int scale, bool unconstrained = false);
    // From an SQLite declared column type such as "NUMBER(10,2)", "VARCHAR2(60)", "DATE";
    // an empty text (an expression) is Untyped.
    static ColumnType forDeclared(QStringView declared);

    // Converts a value read as `source` (an integer, a double or a text) into the
    // column's type. Throws ModuleError naming `column` when it cannot be converted.
    static QVariant fromInteger(qint64 v, const ColumnType &type, const QString &column);
    static QVariant fromDouble(double v, QStringView text, const ColumnType &type,
                               const QString &column);
    static QVariant fromText(QStringView text, const ColumnType &type, const QString &column);
    // A stored blob: only a BLOB column (or an expression) holds one.
    static QVariant fromBlob(const QByteArray &bytes, const ColumnType &type, const QString &column);
    // The Exact value of a stored double as fromDouble reads it from the engine's text
    // of the double (15 significant digits), when that is known without the text: the
    // double is the nearest one to a decimal of at most the column's places and 15
    // digits. False otherwise.
    static bool exactFromDouble(double v, const ColumnType &type, QVariant &out);
    // A stored date text of a Timestamp column, as fromText; `cache` builds the local
    // time of many values cheaply.
    static QVariant fromTimestampText(QUtf8StringView text, const QString &column,
                                      LocalTimeCache &cache);

    // Parses the stored date text "YYYY-MM-DD[ HH:MM:SS[.fff]]" (also with "T") as a
    // local time; an invalid QDateTime when it is not one. With `cache` the value may
    // carry its UTC offset instead of naming local time (see LocalTimeCache).
    static QDateTime parseTimestamp(QStringView text, LocalTimeCache *cache = nullptr);
    // The one canonical stored form, "YYYY-MM-DD HH:MM:SS".
    static QString timestampText(const QDateTime &value);
};
