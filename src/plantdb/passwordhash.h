// Password hashes of the embedded engine's users and role: libsodium's Argon2id strings
// for new ones; the salted PBKDF2-HMAC-SHA256 hashes of earlier versions still verify.
#pragma once

#include <QByteArray>
#include <QString>

namespace plantdb {

// How costly a new hash is to compute and to verify.
enum class HashCost {
    Standard,     // Argon2id, 2 passes over 19 MiB: every real plant database
    TestMinimum,  // the library's minimum limits: test databases only, never a real one
};

class PasswordHash
{
public:
    // Earlier versions' rows: a 16-byte salt, the iteration count and the 32-byte hash.
    // Argon2id rows: no salt, 0 iterations, and the encoded string (salt and limits
    // included) as the hash.
    QByteArray salt;
    int iterations = 0;
    QByteArray hash;

    // A fresh Argon2id hash of `password`.
    static PasswordHash create(const QString &password, HashCost cost = HashCost::Standard);
    // Compares in constant time; false for a row of neither form.
    bool matches(const QString &password) const;
    // Takes about as long as matches() on a standard hash, so that an unknown user
    // costs as much as a wrong password and names cannot be probed.
    static void spendVerificationTime(const QString &password);

    // PBKDF2-HMAC-SHA256 with one 32-byte block, as earlier versions stored it.
    static QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations);
};

} // namespace plantdb
