// Exact decimal value for database numbers: an unscaled integer of up to 38 digits and
// a scale, so values read from text never pass through binary floating point.
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

class Decimal
{
public:
    static constexpr int MaxScale = 38;
    static constexpr int MaxDigits = 38;
    // Largest exponent a text may carry ("1E-9999"); beyond it the text is refused.
    static constexpr int MaxExponent = 9999;

    Decimal() = default;
    // Whole number at scale 0.
    Decimal(qint64 value) : m_unscaled(value) {}
    // unscaled * 10^-scale exactly; `scale` from 0 to MaxScale.
    static Decimal fromUnscaled(qint64 unscaled, int scale)
    {
        Decimal d(unscaled);
        d.m_scale = scale;
        return d;
    }

    // Parses "[-+]digits[.digits]"; `decimalSeparator` may replace the dot, an exponent
    // ("1.5E3") is accepted. More than 38 places are rounded half away from zero to 38.
    // Returns false (and leaves `out` untouched) on anything else or when the value
    // still needs more than 38 significant digits.
    static bool fromString(QStringView text, Decimal &out, QChar decimalSeparator = QLatin1Char('.'));
    // Same, throwing ModuleError on invalid text.
    static Decimal parse(QStringView text, QChar decimalSeparator = QLatin1Char('.'));
    // `value` rounded half away from zero to `scale` places; throws ModuleError when it
    // is not finite or too large.
    static Decimal fromDouble(double value, int scale);

    int scale() const { return m_scale; }
    bool isZero() const { return m_unscaled == 0; }
    bool isNegative() const { return m_unscaled < 0; }

    // The value with exactly `scale` places, rounding half away from zero when it shrinks.
    Decimal rescaled(int scale) const;
    // Plain text with exactly scale() places, e.g. "-12.50" or "-12,50".
    QString toString(QChar decimalSeparator = QLatin1Char('.')) const;
    double toDouble() const;
    // The whole part; `ok` is false when it does not fit.
    qint64 toInt64(bool *ok = nullptr) const;

    // Numeric comparison: 1.5 == 1.50.
    friend int compare(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal &a, const Decimal &b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal &a, const Decimal &b) { return compare(a, b) < 0; }
    friend bool operator<=(const Decimal &a, const Decimal &b) { return compare(a, b) <= 0; }
    friend bool operator>(const Decimal &a, const Decimal &b) { return compare(a, b) > 0; }
    friend bool operator>=(const Decimal &a, const Decimal &b) { return compare(a, b) >= 0; }

private:
    // Eight-byte alignment keeps the value inside a QVariant instead of on the heap.
    __int128 m_unscaled __attribute__((packed, aligned(8))) = 0;
    int m_scale = 0;
};

static_assert(sizeof(Decimal) <= 3 * sizeof(void *) && alignof(Decimal) <= alignof(double));
Q_DECLARE_METATYPE(Decimal)
