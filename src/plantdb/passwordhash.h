// Salted, iterated password hashes (PBKDF2-HMAC-SHA256) for the users and the role.
#pragma once

#include <QByteArray>
#include <QString>

namespace plantdb {

class PasswordHash
{
public:
    static constexpr int kDefaultIterations = 20000;

    QByteArray salt;
    int iterations = kDefaultIterations;
    QByteArray hash;

    // A fresh random salt and the hash of `password` under it.
    static PasswordHash create(const QString &password, int iterations = kDefaultIterations);
    // PBKDF2-HMAC-SHA256 with one 32-byte block.
    static QByteArray derive(const QString &password, const QByteArray &salt, int iterations);
    // Compares in constant time.
    bool matches(const QString &password) const;
};

} // namespace plantdb
