// The host connection text block: KEY=value lines handed to DBSyncXE.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Connection;

class HostBlock
{
public:
    static inline const QString ServerName = QStringLiteral("SERVER NAME");
    static inline const QString UserName = QStringLiteral("USER NAME");
    static inline const QString Password = QStringLiteral("PASSWORD");
    static inline const QString DefaultCompany = QStringLiteral("DEFAULT COMPANY");

    // Reads a zero-terminated block in the locale's 8-bit encoding; null reads as empty.
    static HostBlock fromLocal8Bit(const char *block);
    // Lines end at CR LF, lone CR or lone LF; the key is the text before the first "=",
    // the rest is the value, untrimmed. Lines without "=" are ignored.
    static HostBlock parse(const QString &text);

    // The value of the first line whose key equals `key` without regard to case
    // (blanks count); empty when no line has it.
    QString value(const QString &key) const;

    // Stores database, user name and password (without surrounding blanks) and
    // "DEFAULT COMPANY" (an empty value removes it) in `connection`.
    void applyTo(Connection &connection) const;

private:
    QList<QPair<QString, QString>> m_lines;
};
