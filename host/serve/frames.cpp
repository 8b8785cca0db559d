// Length-prefixed messages over a stream.
#include "frames.h"

#include <QtEndian>

namespace Frames {

namespace {

// Big-endian: a length of 300 is written as the bytes 00 00 01 2C.
void appendLength(QByteArray &out, quint32 length)
{
    char bytes[4];
    qToBigEndian(length, bytes);
    out.append(bytes, 4);
}

} // namespace

QByteArray encode(const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 4);
    appendLength(out, quint32(payload.size()));
    out.append(payload);
    return out;
}

// For example, {"ab", ""} packs into 00 00 00 02 'a' 'b' 00 00 00 00, which is 10 bytes, the size
// computed up front.
QByteArray packFields(const QList<QByteArray> &fields)
{
    qsizetype size = 0;
    for (const QByteArray &f : fields)
        size += 4 + f.size();
    QByteArray out;
    out.reserve(size);  // one allocation: nothing left behind by a reallocation
    for (const QByteArray &f : fields) {
        appendLength(out, quint32(f.size()));
        out.append(f);
    }
    return out;
}

// An empty input gives an empty list; a partial length field, or a length running past the end,
// rejects the whole input.
std::optional<QList<QByteArray>> unpackFields(const QByteArray &packed)
{
    QList<QByteArray> fields;
    qsizetype at = 0;
    while (at < packed.size()) {
        if (packed.size() - at < 4)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(packed.constData() + at);
        at += 4;
        // Compared as quint64 so that a length near 2^32 cannot wrap the comparison.
        if (length > quint64(packed.size() - at))
            return std::nullopt;
        fields.append(packed.mid(at, length));
        at += length;
    }
    return fields;
}

void Reader::append(const QByteArray &bytes)
{
    append(bytes.constData(), bytes.size());
}

// m_start marks the first byte that next has not yet handed out; the buffer is compacted only
// here, not on every message.
void Reader::append(const char *bytes, qsizetype size)
{
    // Drop what was handed out before the buffer grows again.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes, size);
}

std::optional<QByteArray> Reader::next()
{
    // Once failed, no message is ever handed out again; fewer than 4 bytes means the length has
    // not fully arrived.
    if (m_failed || m_buffer.size() - m_start < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_start);
    if (length > MaxSize) {
        m_failed = true;
        return std::nullopt;
    }
    // For example, a length of 10 with only 6 bytes after the head waits for more.
    if (quint64(m_buffer.size() - m_start - 4) < length)
        return std::nullopt;
    QByteArray message = m_buffer.mid(m_start + 4, length);
    m_start += 4 + length;
    // When everything has been consumed, the buffer is cleared instead of being kept with a stale
    // offset.
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return message;
}

} // namespace Frames
