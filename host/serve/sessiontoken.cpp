// Session and anti-forgery tokens.
#include "sessiontoken.h"

#include <sodium.h>

namespace SessionToken {

// 32 bytes encode to 43 base64url characters without padding; the stack copy is zeroed once
// encoded.
QByteArray create()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

// An empty expected token never matches, so an unset token cannot be satisfied by an empty one.
bool matches(const QByteArray &given, const QByteArray &expected)
{
    // The lengths of tokens are no secret.
    if (expected.isEmpty() || given.size() != expected.size())
        return false;
    // sodium_memcmp runs in constant time for equal lengths.
    return sodium_memcmp(given.constData(), expected.constData(), size_t(expected.size())) == 0;
}

} // namespace SessionToken
