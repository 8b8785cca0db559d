// Stored password hashes as a plant file holds them (the user's and the role's rows): the
// first byte is the iteration count, the next byte the salt's length, then the salt, and
// the rest is the hash, an Argon2id string or the bytes of an earlier PBKDF2 row. Any row
// is refused or checked without crashing; a PBKDF2 row matches exactly when its hash is
// the password's; and a well-formed Argon2id string of the module's own making verifies.
//
// A row's cost is the row's to choose, so the rows tried here ask for little: an Argon2id
// string is checked only when its limits are small or its prefix is malformed (the
// library then refuses it before any hashing), and PBKDF2 counts stay under 256.
#include "common/moduleerror.h"
#include "plantdb/passwordhash.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;
using plantdb::PasswordHash;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const QString Password = u"senha-da-planta"_s;

// False for a string whose limits would make one check slow; every string the library
// could accept has this prefix, so one without it is refused before any hashing.
bool cheapToCheck(const QByteArray &hash)
{
    static const QRegularExpression limits(u"^\\$argon2i?d?\\$(?:v=[0-9]+\\$)?m=([0-9]+),t=([0-9]+),p=([0-9]+)\\$"_s);
    const QRegularExpressionMatch m = limits.match(QString::fromLatin1(hash));
    if (!m.hasMatch())
        return true;
    bool ok = false;
    const qulonglong memory = m.captured(1).toULongLong(&ok);
    if (!ok || memory > 256)
        return false;
    const qulonglong passes = m.captured(2).toULongLong(&ok);
    if (!ok || passes > 4)
        return false;
    const qulonglong lanes = m.captured(3).toULongLong(&ok);
    return ok && lanes <= 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const PasswordHash genuine = PasswordHash::create(Password, plantdb::HashCost::TestMinimum);
    static const bool genuineVerifies = genuine.matches(Password) && !genuine.matches(u"outra"_s);
    require(genuineVerifies);

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    PasswordHash row;
    // 255 reads as -1: a damaged count.
    const int count = input.isEmpty() ? 0 : quint8(input.at(0));
    row.iterations = count == 255 ? -1 : count;
    const int saltLength = input.size() < 2 ? 0 : quint8(input.at(1));
    row.salt = input.mid(2, saltLength);
    row.hash = input.mid(2 + saltLength);

    if (row.hash.startsWith("$argon2")) {
        if (!cheapToCheck(row.hash))
            return 0;
        try {
            (void)row.matches(Password);
        } catch (const ModuleError &) {
            // A refusal with a message is as good as a mismatch.
        }
        return 0;
    }

    bool matched = false;
    try {
        matched = row.matches(Password);
    } catch (const ModuleError &) {
        return 0;
    }
    const bool expected = row.iterations >= 1 && !row.hash.isEmpty()
                          && row.hash == PasswordHash::pbkdf2(Password, row.salt, row.iterations);
    require(matched == expected);
    return 0;
}
