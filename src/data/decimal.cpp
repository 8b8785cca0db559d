// Exact decimal arithmetic on a 128-bit unscaled value.
#include "data/decimal.h"

#include "common/moduleerror.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using i128 = __int128;

i128 pow10(int n)
{
    i128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

i128 abs128(i128 v) { return v < 0 ? -v : v; }

// Divides by 10^n (0 <= n <= 38), rounding half away from zero.
i128 roundDiv(i128 v, int n)
{
    const i128 d = pow10(n);
    i128 q = v / d;
    const i128 r = abs128(v % d);
    // r * 2 could overflow when d is 10^38.
    if (r >= d - r)
        q += v < 0 ? -1 : 1;
    return q;
}

int digitCount(i128 v)
{
    v = abs128(v);
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// A number's text as its significant digits (no leading zeros) and how many of them are
// fraction digits: the value is digits * 10^-scale.
struct DigitText
{
    bool negative = false;
    QVarLengthArray<char, 64> digits;
    qint64 scale = 0;
};

// Reads "[-+]digits[.digits][E[-+]exponent]", the separator or a dot before the fraction.
bool readDigitText(QStringView text, QChar decimalSeparator, DigitText &out)
{
    text = text.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        out.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            if (!out.digits.isEmpty() || c != QLatin1Char('0'))
                out.digits.append(char(c.unicode()));
            if (inFraction)
                ++out.scale;
        } else if (!inFraction && (c == decimalSeparator || c == QLatin1Char('.'))) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        if (!ok || std::abs(exponent) > Decimal::MaxExponent)
            return false;
        out.scale -= exponent;
        i = text.size();
    }
    return i == text.size();
}

// More places than the type holds: rounds to MaxScale places, exactly, half away from zero.
void roundToMaxScale(DigitText &t)
{
    const qint64 drop = t.scale - Decimal::MaxScale;
    t.scale = Decimal::MaxScale;
    if (drop > t.digits.size()) {
        t.digits.clear();
        return;
    }
    const bool up = t.digits[t.digits.size() - drop] >= '5';
    t.digits.resize(t.digits.size() - drop);
    if (!up)
        return;
    qsizetype k = t.digits.size() - 1;
    for (; k >= 0 && t.digits[k] == '9'; --k)
        t.digits[k] = '0';
    if (k >= 0)
        ++t.digits[k];
    else
        t.digits.insert(t.digits.cbegin(), '1');
}

// Brings a nonzero value to a scale of 0 or more; false when it then needs more than
// MaxDigits digits.
bool fitDigits(DigitText &t)
{
    // Trailing zeros of the fraction can go without changing the value.
    while (t.digits.size() > Decimal::MaxDigits && t.scale > 0 && t.digits.last() == '0') {
        t.digits.removeLast();
        --t.scale;
    }
    if (t.scale < 0) {
        if (t.digits.size() - t.scale > Decimal::MaxDigits)
            return false;
        t.digits.insert(t.digits.end(), qsizetype(-t.scale), '0');
        t.scale = 0;
    }
    return t.digits.size() <= Decimal::MaxDigits;
}

} // namespace

static_assert(sizeof(__int128) == 16);

bool Decimal::fromString(QStringView text, Decimal &out, QChar decimalSeparator)
{
    DigitText t;
    if (!readDigitText(text, decimalSeparator, t))
        return false;
    if (t.scale > MaxScale)
        roundToMaxScale(t);
    if (t.digits.isEmpty()) {
        out.m_unscaled = 0;
        out.m_scale = int(std::clamp<qint64>(t.scale, 0, MaxScale));
        return true;
    }
    if (!fitDigits(t))
        return false;
    i128 unscaled = 0;
    for (const char d : t.digits)
        unscaled = unscaled * 10 + (d - '0');
    out.m_unscaled = t.negative ? -unscaled : unscaled;
    out.m_scale = int(t.scale);
    return true;
}

Decimal Decimal::parse(QStringView text, QChar decimalSeparator)
{
    Decimal d;
    if (!fromString(text, d, decimalSeparator))
        throw ModuleError(u"'"_s + text.toString() + u"' não é um valor decimal válido"_s);
    return d;
}

Decimal Decimal::fromDouble(double value, int scale)
{
    scale = qBound(0, scale, MaxScale);
    if (!std::isfinite(value) || std::fabs(value) >= 1e38)
        throw ModuleError(u"%1 não cabe num decimal exato"_s.arg(value));
    // Going through the shortest text keeps 0.1 as 0.1 instead of its binary expansion.
    Decimal d;
    if (!fromString(QString::number(value, 'g', 15), d))
        throw ModuleError(u"%1 não cabe num decimal exato"_s.arg(value));
    return d.rescaled(scale);
}

Decimal Decimal::rescaled(int scale) const
{
    scale = qBound(0, scale, MaxScale);
    Decimal d;
    d.m_scale = scale;
    if (scale >= m_scale) {
        if (digitCount(m_unscaled) + (scale - m_scale) > MaxDigits)
            throw ModuleError(u"O valor decimal não cabe em %1 casas"_s.arg(scale));
        d.m_unscaled = m_unscaled * pow10(scale - m_scale);
    } else {
        d.m_unscaled = roundDiv(m_unscaled, m_scale - scale);
    }
    return d;
}

QString Decimal::toString(QChar decimalSeparator) const
{
    i128 v = abs128(m_unscaled);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    if (m_scale > 0) {
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - m_scale, decimalSeparator);
    }
    if (m_unscaled < 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

double Decimal::toDouble() const
{
    // An integer below 2^53 and a power of ten up to 1e22 are both exact doubles, so one
    // division rounds correctly, exactly as parsing the text would; parsing is the slow
    // path for everything wider.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr i128 exactLimit = i128(1) << 53;
    if (m_scale >= 0 && m_scale <= 22 && m_unscaled > -exactLimit && m_unscaled < exactLimit)
        return double(qint64(m_unscaled)) / kPowers[m_scale];
    return toString().toDouble();
}

qint64 Decimal::toInt64(bool *ok) const
{
    const i128 whole = m_unscaled / pow10(m_scale);
    const bool fits = whole >= std::numeric_limits<qint64>::min()
                      && whole <= std::numeric_limits<qint64>::max();
    if (ok)
        *ok = fits;
    return fits ? qint64(whole) : 0;
}

int compare(const Decimal &a, const Decimal &b)
{
    if (a.m_scale == b.m_scale)
        return a.m_unscaled < b.m_unscaled ? -1 : a.m_unscaled > b.m_unscaled ? 1 : 0;
    // Compare whole parts first so scaling up can never overflow.
    const int scale = qMax(a.m_scale, b.m_scale);
    const i128 wa = a.m_unscaled / pow10(a.m_scale);
    const i128 wb = b.m_unscaled / pow10(b.m_scale);
    if (wa != wb)
        return wa < wb ? -1 : 1;
    const i128 fa = (a.m_unscaled % pow10(a.m_scale)) * pow10(scale - a.m_scale);
    const i128 fb = (b.m_unscaled % pow10(b.m_scale)) * pow10(scale - b.m_scale);
    return fa < fb ? -1 : fa > fb ? 1 : 0;
}

namespace {

// Lets QVariant::toString()/toDouble() work on exact decimals. A host that links this layer
// and also loads the module carries two copies of it: the first registration wins.
const bool convertersRegistered = [] {
    qRegisterMetaType<Decimal>();
    if (!QMetaType::hasRegisteredConverterFunction<Decimal, QString>())
        QMetaType::registerConverter<Decimal, QString>([](const Decimal &d) { return d.toString(); });
    if (!QMetaType::hasRegisteredConverterFunction<Decimal, double>())
        QMetaType::registerConverter<Decimal, double>([](const Decimal &d) { return d.toDouble(); });
    return true;
}();

} // namespace
