// The messages between the server and its session workers over their sockets: each one a
// 4-byte big-endian length and that many bytes.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace Frames {

// The largest message either side accepts; a longer one means a broken peer.
inline constexpr quint32 MaxSize = 16 * 1024 * 1024;

// `payload` with its length in front.
QByteArray encode(const QByteArray &payload);

// Texts packed one after another, each with its own 4-byte length in front; what the
// login message carries, so that no encoder keeps copies of the password around.
QByteArray packFields(const QList<QByteArray> &fields);
// The texts of packFields; nothing when `packed` is not exactly such a sequence.
std::optional<QList<QByteArray>> unpackFields(const QByteArray &packed);

// Collects the bytes of a stream and hands out the whole messages in it.
class Reader
{
public:
    void append(const QByteArray &bytes);
    void append(const char *bytes, qsizetype size);
    // The next whole message, or nothing while it has not all arrived (or after a failure).
    std::optional<QByteArray> next();
    // True once a length beyond MaxSize came in: the stream cannot be followed any more.
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_failed = false;
};

} // namespace Frames
