// The host connection text block reader.
#include "module/hostblock.h"

#include "data/connection.h"
#include "session/tglobal_library.h"

HostBlock HostBlock::fromLocal8Bit(const char *block)
{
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
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            result.m_lines.append({line.left(eq).toString(), line.mid(eq + 1).toString()});
        // CR LF is one line end; a lone CR or LF is one as well.
        const bool crlf = end + 1 < size && text.at(end) == u'\r' && text.at(end + 1) == u'\n';
        start = end + (crlf ? 2 : 1);
    }
    return result;
}

QString HostBlock::value(const QString &key) const
{
    for (const auto &[k, v] : m_lines) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

void HostBlock::applyTo(Connection &connection) const
{
    connection.setDatabase(value(ServerName).trimmed());
    connection.setUserName(value(UserName).trimmed());
    connection.setPassword(value(Password).trimmed());
    const QString company = value(DefaultCompany);
    if (company.isEmpty())
        connection.removeParam(TGlobal_Library::DefaultCompanyParam);
    else
        connection.setParam(TGlobal_Library::DefaultCompanyParam, company);
}
