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

    // Throws ModuleError when "DEFAULT COMPANY" holds a number that is no company code:
    // anything but decimal digits (a sign, a fraction, an exponent, "NaN", "inf") or a
    // value beyond 9999, e.g. "Empresa inválida: -7 (use um número inteiro de 0 a 9999). O
    // valor veio de DEFAULT COMPANY, no bloco de conexão." Blanks around the digits are
    // allowed; text that is no number at all (no digit) starts the session with company 0,
    // as a missing key does.
    void checkDefaultCompany() const;

    // Stores database, user name and password (without surrounding blanks) and
    // "DEFAULT COMPANY" (an empty value removes it) in `connection`.
    void applyTo(Connection &connection) const;

private:
    QList<QPair<QString, QString>> m_lines;
};
