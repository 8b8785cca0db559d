// Password hashing through libsodium's crypto_pwhash_str (Argon2id), so a stolen plant
// file does not reveal passwords; earlier PBKDF2 rows are verified as they were written.
#include "plantdb/passwordhash.h"

#include "common/moduleerror.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <sodium.h>

#include <limits>
#include <optional>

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
static_assert(kOpsLimit <= PasswordHash::MaxArgon2Passes
              && kMemLimit / 1024 <= PasswordHash::MaxArgon2MemoryKiB);

struct Argon2Cost
{
    quint64 memoryKiB = 0;
    quint64 passes = 0;
    quint64 lanes = 0;
};

// Reads a decimal field at the start of `text` and skips it; values beyond 64 bits stay
// at the largest one, which every limit refuses. False when no digit is there.
bool takeNumber(QByteArrayView &text, quint64 &value)
{
    qsizetype i = 0;
    value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const quint64 digit = quint64(text[i] - '0');
        value = value > (std::numeric_limits<quint64>::max() - digit) / 10
                    ? std::numeric_limits<quint64>::max() : value * 10 + digit;
    }
    text = text.sliced(i);
    return i > 0;
}

bool takePrefix(QByteArrayView &text, QByteArrayView prefix)
{
    if (!text.startsWith(prefix))
        return false;
    text = text.sliced(prefix.size());
    return true;
}

// The limits an encoded Argon2 string carries ("$argon2id$v=19$m=19456,t=2,p=1$..."), in
// the form libsodium writes and reads; nothing for any other text, which is then never
// handed to libsodium.
std::optional<Argon2Cost> argon2Cost(QByteArrayView text)
{
    if (!takePrefix(text, "$argon2id$") && !takePrefix(text, "$argon2i$"))
        return std::nullopt;
    quint64 version = 0;
    if (takePrefix(text, "v=") && (!takeNumber(text, version) || !takePrefix(text, "$")))
        return std::nullopt;
    Argon2Cost cost;
    if (!takePrefix(text, "m=") || !takeNumber(text, cost.memoryKiB) || !takePrefix(text, ",t=")
        || !takeNumber(text, cost.passes) || !takePrefix(text, ",p=")
        || !takeNumber(text, cost.lanes) || !takePrefix(text, "$"))
        return std::nullopt;
    return cost;
}

[[noreturn]] void refuseCost(const QString &owner, const QString &excess)
{
    const QString whose = owner.isEmpty() ? u"guardada"_s : owner;
    throw ModuleError(u"O hash da senha %1 no banco da planta pede %2; a senha não foi "
                      "verificada e o acesso foi recusado."_s.arg(whose, excess));
}

void requireArgon2Limits(const Argon2Cost &cost, const QString &owner)
{
    if (cost.passes > PasswordHash::MaxArgon2Passes)
        refuseCost(owner, u"t=%1 passagens do Argon2 (o máximo aceito é %2)"_s.arg(
                              cost.passes).arg(PasswordHash::MaxArgon2Passes));
    if (cost.memoryKiB > PasswordHash::MaxArgon2MemoryKiB)
        refuseCost(owner, u"m=%1 KiB de memória do Argon2 (o máximo aceito é %2 KiB, 256 MiB)"_s.arg(
                              cost.memoryKiB).arg(PasswordHash::MaxArgon2MemoryKiB));
    if (cost.lanes > PasswordHash::MaxArgon2Lanes)
        refuseCost(owner, u"p=%1 linhas paralelas do Argon2 (o máximo aceito é %2)"_s.arg(
                              cost.lanes).arg(PasswordHash::MaxArgon2Lanes));
}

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

bool PasswordHash::matches(const QString &password, const QString &owner) const
{
    const QByteArray utf8 = password.toUtf8();
    if (isArgon2(hash)) {
        // The encoded string must be zero-terminated within libsodium's bound.
        const std::optional<Argon2Cost> cost = argon2Cost(hash);
        if (!cost || hash.size() >= crypto_pwhash_STRBYTES)
            return false;
        requireArgon2Limits(*cost, owner);
        initSodium();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    }
    if (iterations < 1 || hash.isEmpty())
        return false;
    if (iterations > MaxPbkdf2Iterations)
        refuseCost(owner, u"%1 iterações do PBKDF2 (o máximo aceito é %2)"_s.arg(iterations).arg(
                              MaxPbkdf2Iterations));
    const QByteArray candidate = pbkdf2(password, salt, int(iterations));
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
