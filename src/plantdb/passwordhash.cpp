// Password hashing through libsodium's crypto_pwhash_str (Argon2id), so a stolen plant
// file does not reveal passwords; earlier PBKDF2 rows are verified as they were written.
#include "plantdb/passwordhash.h"

#include "common/moduleerror.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace plantdb {

namespace {

void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw ModuleError(u"A biblioteca libsodium não pôde ser iniciada."_s);
}

bool isArgon2(const QByteArray &hash)
{
    return hash.startsWith("$argon2");
}

// Argon2id with 2 passes over 19 MiB, the least that current password-storage guidance
// (OWASP) accepts. A connect verifies two hashes (the login and the role), and libsodium's
// "interactive" 64 MiB cost 150-165 ms each on a two-core server, mostly faulting in fresh
// memory, which made every report start a third of a second later; 19 MiB costs about
// 45 ms. Hashes written with other limits carry them in their string and still verify.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19 * 1024 * 1024;
static_assert(kOpsLimit >= crypto_pwhash_OPSLIMIT_MIN && kMemLimit >= crypto_pwhash_MEMLIMIT_MIN);

} // namespace

PasswordHash PasswordHash::create(const QString &password, HashCost cost)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    const bool minimum = cost == HashCost::TestMinimum;
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(encoded, utf8.constData(), quint64(utf8.size()),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : kOpsLimit,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN : kMemLimit)
        != 0)
        throw ModuleError(u"Memória insuficiente para calcular o hash da senha."_s);
    PasswordHash h;
    h.hash = QByteArray(encoded);
    return h;
}

QByteArray PasswordHash::pbkdf2(const QString &password, const QByteArray &salt, int iterations)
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
    const QByteArray utf8 = password.toUtf8();
    if (isArgon2(hash)) {
        initSodium();
        // The encoded string must be zero-terminated within libsodium's bound.
        if (hash.size() >= crypto_pwhash_STRBYTES)
            return false;
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    }
    if (iterations < 1 || hash.isEmpty())
        return false;
    const QByteArray candidate = pbkdf2(password, salt, iterations);
    return candidate.size() == hash.size()
           && sodium_memcmp(candidate.constData(), hash.constData(), size_t(hash.size())) == 0;
}

void PasswordHash::spendVerificationTime(const QString &password)
{
    static const PasswordHash unknown = [] {
        QByteArray random(32, '\0');
        QRandomGenerator::system()->generate(random.begin(), random.end());
        return create(QString::fromLatin1(random.toHex()));
    }();
    (void)unknown.matches(password);
}

} // namespace plantdb
