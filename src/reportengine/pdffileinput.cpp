// Block-buffered reads for qpdf: sequential parsing costs one read per block.
#include "reportengine/pdffileinput.h"

#include "common/moduleerror.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
constexpr qpdf_offset_t kBlockBytes = 64 * 1024;
}

PdfFileInput::PdfFileInput(const QString &path) : m_file(path), m_name(QFile::encodeName(path).toStdString())
{
    // Unbuffered, since the blocks loaded below are the only buffer this input keeps.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw ModuleError(u"Não foi possível ler o PDF \"%1\": %2"_s.arg(path, m_file.errorString()));
    m_size = m_file.size();
}

bool PdfFileInput::load(qpdf_offset_t offset)
{
    // False rather than an exception, so read and findAndSkipNextEOL stop quietly at the end.
    if (offset < 0 || offset >= m_size)
        return false;
    // A byte in the current block costs no system call.
    if (offset >= m_blockStart && offset < m_blockStart + m_block.size())
        return true;
    // Blocks start on 64 KiB boundaries: offset 70000 loads the block starting at 65536.
    const qpdf_offset_t start = offset - offset % kBlockBytes;
    m_blockStart = -1;
    if (!m_file.seek(start))
        throw std::runtime_error(m_name + ": " + m_file.errorString().toStdString());
    // The last block is shorter: with m_size 100000, the block at 65536 holds 34464 bytes.
    m_block = m_file.read(std::min(kBlockBytes, m_size - start));
    if (m_block.isEmpty())
        throw std::runtime_error(m_name + ": " + m_file.errorString().toStdString());
    m_blockStart = start;
    return true;
}

void PdfFileInput::seek(qpdf_offset_t offset, int whence)
{
    // Seeking past the end is allowed; later reads there return nothing because load fails.
    const qpdf_offset_t base = whence == SEEK_END ? m_size : whence == SEEK_CUR ? m_pos : 0;
    if (base + offset < 0)
        throw std::runtime_error(m_name + ": seek before the beginning of the file");
    m_pos = base + offset;
}

size_t PdfFileInput::read(char *buffer, size_t length)
{
    // InputSource's record of where this read began.
    last_offset = m_pos;
    size_t done = 0;
    while (done < length && load(m_pos)) {
        const qpdf_offset_t at = m_pos - m_blockStart;
        // Bounded by what the request still needs and by what the block has past m_pos, so a long
        // read crosses blocks one at a time.
        const size_t n = std::min(length - done, size_t(m_block.size() - at));
        std::memcpy(buffer + done, m_block.constData() + at, n);
        done += n;
        m_pos += qpdf_offset_t(n);
    }
    return done;
}

void PdfFileInput::unreadCh(char)
{
    // The character is ignored: stepping back one byte makes the next read return it again from
    // the file.
    if (m_pos > 0)
        --m_pos;
}

qpdf_offset_t PdfFileInput::findAndSkipNextEOL()
{
    // The offset of the next end-of-line, with the position after every CR and LF that
    // follow it; the file's size, and the position there, when none is left.
    while (load(m_pos)) {
        const char *data = m_block.constData() + (m_pos - m_blockStart);
        const qpdf_offset_t left = m_blockStart + m_block.size() - m_pos;
        const char *end = data + left;
        const char *eol = std::find_if(data, end, [](char c) { return c == '\r' || c == '\n'; });
        if (eol == end) {
            // No end-of-line left in this block: skip to its end and load the next.
            m_pos += left;
            continue;
        }
        const qpdf_offset_t result = m_pos + (eol - data);
        m_pos = result;
        while (load(m_pos)) {
            const char c = m_block.at(m_pos - m_blockStart);
            if (c != '\r' && c != '\n')
                break;
            ++m_pos;
        }
        return result;
    }
    // max keeps a position that seek already put past the end.
    m_pos = std::max(m_pos, m_size);
    return m_pos;
}
