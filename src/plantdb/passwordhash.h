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
    qint64 iterations = 0;
    QByteArray hash;

    // The most a stored hash may ask for: a few times the strongest cost this module
    // writes (Argon2id, 2 passes over 19 MiB, one lane; earlier rows 20,000 PBKDF2
    // iterations), so that a crafted plant file cannot hold a connect for minutes or take
    // gigabytes of memory.
    static constexpr qint64 MaxPbkdf2Iterations = 1'000'000;
    static constexpr quint64 MaxArgon2Passes = 10;
    static constexpr quint64 MaxArgon2MemoryKiB = 256 * 1024;
    static constexpr quint64 MaxArgon2Lanes = 8;

    // A fresh Argon2id hash of `password`.
    static PasswordHash create(const QString &password, HashCost cost = HashCost::Standard);
    // Compares in constant time; false for a row of neither form. A row that asks for
    // more than the limits above is refused at once, before any hashing: ModuleError
    // with a message that names `owner` (e.g. "do usuário ANA").
    bool matches(const QString &password, const QString &owner = QString()) const;
    // Takes about as long as matches() on a standard hash, so that an unknown user
    // costs as much as a wrong password and names cannot be probed.
    static void spendVerificationTime(const QString &password);

    // PBKDF2-HMAC-SHA256 with one 32-byte block, as earlier versions stored it.
    static QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations);
};

} // namespace plantdb
