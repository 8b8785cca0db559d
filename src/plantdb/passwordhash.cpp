// Password hashing: PBKDF2-HMAC-SHA256, so a stolen plant file does not reveal passwords.
#include "plantdb/passwordhash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace plantdb {

PasswordHash PasswordHash::create(const QString &password, int iterations)
{
    PasswordHash h;
    h.salt.resize(16);
    QRandomGenerator::system()->generate(h.salt.begin(), h.salt.end());
    h.iterations = iterations;
    h.hash = derive(password, h.salt, iterations);
    return h;
}

QByteArray PasswordHash::derive(const QString &password, const QByteArray &salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    mac.addData(salt);
    mac.addData("\0\0\0\1", 4);
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k)
            t[k] = char(t[k] ^ u[k]);
    }
    return t;
}

bool PasswordHash::matches(const QString &password) const
{
    if (iterations < 1 || hash.isEmpty())
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    if (candidate.size() != hash.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return diff == 0;
}

} // namespace plantdb
