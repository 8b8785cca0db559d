// JSON text with exact number tokens.
#include "reports/jsonwriter.h"

#include <QString>

#include <utility>

// Indentation is two blanks per open level. It is written before each element and before the
// closing bracket of a non-empty container.
void JsonWriter::newLine()
{
    m_out += '\n';
    m_out.append(2 * m_levels.size(), ' ');
}

// A value straight after a key gets no comma or line break, since ": " already precedes it. At top
// level nothing goes before a value. Inside an array, every element but the first gets a comma.
// The assert requires values in an object to follow key().
void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.isEmpty())
        return;
    Level &level = m_levels.last();
    Q_ASSERT(level.array);
    if (!level.empty)
        m_out += ',';
    level.empty = false;
    newLine();
}

void JsonWriter::beginObject()
{
    beforeValue();
    m_out += '{';
    // The new level starts empty, so its first member is written without a comma.
    m_levels.append({false, true});
}

void JsonWriter::beginArray()
{
    beforeValue();
    m_out += '[';
    m_levels.append({true, true});
}

void JsonWriter::endObject()
{
    Q_ASSERT(!m_levels.isEmpty() && !m_levels.last().array);
    // An empty container closes on its own line, as "{}". Trace: beginArray, token "1", token "2",
    // endArray gives "[\n  1,\n  2\n]".
    const bool empty = m_levels.takeLast().empty;
    if (!empty)
        newLine();
    m_out += '}';
}

void JsonWriter::endArray()
{
    Q_ASSERT(!m_levels.isEmpty() && m_levels.last().array);
    const bool empty = m_levels.takeLast().empty;
    if (!empty)
        newLine();
    m_out += ']';
}

void JsonWriter::key(QStringView name)
{
    Q_ASSERT(!m_levels.isEmpty() && !m_levels.last().array && !m_afterKey);
    Level &level = m_levels.last();
    if (!level.empty)
        m_out += ',';
    level.empty = false;
    newLine();
    m_out += quoted(name);
    m_out += ": ";
    // Setting this flag makes the next value skip the separator and the line break.
    m_afterKey = true;
}

void JsonWriter::string(QStringView text)
{
    beforeValue();
    m_out += quoted(text);
}

void JsonWriter::token(QByteArrayView text)
{
    beforeValue();
    m_out += text;
}

QByteArray JsonWriter::take()
{
    // The final line break is added only when every container is closed, so a partial text comes
    // back without one.
    if (m_levels.isEmpty() && !m_out.isEmpty() && !m_out.endsWith('\n'))
        m_out += '\n';
    return std::exchange(m_out, {});
}

QByteArray JsonWriter::quoted(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}
