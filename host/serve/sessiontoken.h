// Random tokens for session cookies and anti-forgery fields, and comparing them without
// giving away through timing how much of a guess was right.
#pragma once

#include <QByteArray>

namespace SessionToken {

// 32 random bytes from the system's generator (libsodium), in base64url: 43 characters.
QByteArray create();
// Whether `given` is `expected`, in time that does not depend on where they differ.
bool matches(const QByteArray &given, const QByteArray &expected);

} // namespace SessionToken
