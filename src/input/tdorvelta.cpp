// Options of the document-number edit and the CPF/CNPJ check digits.
#include "input/tdorvelta.h"

#include "common/moduleerror.h"

#include <QList>
#include <span>

using namespace Qt::StringLiterals;

namespace {
// The digits of `text`, or false when it holds a character outside digits and `allowed`.
bool digitsOf(const QString &text, QStringView allowed, QList<int> *digits)
{
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits->append(c.unicode() - u'0');
        else if (!allowed.contains(c))
            return false;
    }
    return true;
}

// (sum of digit x weight, over as many digits as weights) mod 11 mod 10.
int checkDigit(const QList<int> &digits, qsizetype offset, std::span<const int> weights)
{
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += digits.at(offset + qsizetype(i)) * weights[i];
    return sum % 11 % 10;
}
} // namespace

Tdorvelta::Tdorvelta(QObject *owner) : QObject(owner)
{
    setObjectName(u"DorveltaOptions"_s);
}

void Tdorvelta::Assign(const QObject *source)
{
    if (const auto *other = qobject_cast<const Tdorvelta *>(source)) {
        m_types = other->m_types;
        m_number = other->m_number;
        return;
    }
    const QString from = source ? QString::fromLatin1(source->metaObject()->className())
                                : u"nil"_s;
    throw ModuleError(u"Não é possível atribuir "_s + from + u" a um Tdorvelta"_s);
}

bool Tdorvelta::ValidaCPF(const QString &text)
{
    QList<int> d;
    if (!digitsOf(text, u" -.", &d))
        return false;
    if (d.isEmpty())
        return true;
    if (d.size() != 11)
        return false;
    static constexpr int weights[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int c1 = checkDigit(d, 0, weights);
    // The second sum runs over D2..D9 and the first check digit as computed.
    QList<int> second = d.mid(1, 8);
    second.append(c1);
    const int c2 = checkDigit(second, 0, weights);
    return d.at(9) == c1 && d.at(10) == c2;
}

bool Tdorvelta::ValidaCNPJ(const QString &text)
{
    QList<int> d;
    if (!digitsOf(text, u" -./", &d))
        return false;
    if (d.isEmpty())
        return true;
    if (d.size() != 14)
        return false;
    static constexpr int w1[] = {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr int w2[] = {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    const int c1 = checkDigit(d, 0, w1);
    const int c2 = checkDigit(d, 0, w2);
    return d.at(12) == c1 && d.at(13) == c2;
}
