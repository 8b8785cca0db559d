// The host connection text block reader.
#include "module/hostblock.h"

#include "common/moduleerror.h"
#include "data/connection.h"
#include "session/tglobal_library.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

HostBlock HostBlock::fromLocal8Bit(const char *block)
{
    // A null block has no lines, so every value is empty, which the company check accepts.
    if (!block)
        return {};
    return parse(QString::fromLocal8Bit(block));
}

HostBlock HostBlock::parse(const QString &text)
{
    HostBlock result;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        // Only the first '=' splits, so 'PASSWORD=a=b' gives 'a=b'; lines without '=' are dropped
        // and keys stay untrimmed.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            result.m_lines.append({line.left(eq).toString(), line.mid(eq + 1).toString()});
        // CR LF is one line end; a lone CR or LF is one as well.
        const bool crlf = end + 1 < size && text.at(end) == u'\r' && text.at(end + 1) == u'\n';
        // For 'A=1\r\nB=2' the first line ends at 3 and the next starts at 5; a trailing line end
        // moves start to size.
        start = end + (crlf ? 2 : 1);
    }
    return result;
}

QString HostBlock::value(const QString &key) const
{
    // Keys match regardless of case and the first duplicate wins; an absent key gives an empty
    // text.
    for (const auto &[k, v] : m_lines) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

void HostBlock::checkDefaultCompany() const
{
    const QString text = value(DefaultCompany).trimmed();
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (digits.match(text).hasMatch()) {
        bool ok = false;
        // Overflow sets ok to false, so an over-long digit run is rejected like anything above
        // 9999; '0042' passes as 42.
        if (text.toULongLong(&ok) <= 9999 && ok)
            return;
    } else {
        // Spellings a number parser reads as a number, which the session would take.
        static const QRegularExpression specials(u"^[+-]?(nan|inf|infinity)$"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
        const bool numeric = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })
                             || specials.match(text).hasMatch();
        // Text with no digit and no such spelling, such as 'abc' or empty, passes; '1.5', '-3' or
        // 'nan' is rejected.
        if (!numeric)
            return;
    }
    throw ModuleError(u"Empresa inválida: %1 (use um número inteiro de 0 a 9999). O valor veio de DEFAULT COMPANY, "
                      u"no bloco de conexão."_s.arg(text));
}

void HostBlock::applyTo(Connection &connection) const
{
    connection.setDatabase(value(ServerName).trimmed());
    connection.setUserName(value(UserName).trimmed());
    connection.setPassword(value(Password).trimmed());
    // The company goes out untrimmed; only an empty value removes the parameter.
    const QString company = value(DefaultCompany);
    if (company.isEmpty())
        connection.removeParam(TGlobal_Library::DefaultCompanyParam);
    else
        connection.setParam(TGlobal_Library::DefaultCompanyParam, company);
}
