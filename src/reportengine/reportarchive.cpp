// Archive file. Versions 3 and 2: magic, version, then blocks of [length, payload, CRC-32]:
// the tables (version 3 adds the title and the outline's visibility), one block per page
// and the page index (each page's offset); the file ends with the index's offset. Pages are written as they come and read when they are wanted.
// Version 1: magic, version, one length-prefixed payload and its CRC-16.
#include "reportengine/reportarchive.h"

#include "common/moduleerror.h"
#include "common/systemerror.h"
#include "reportengine/archivecodec.h"
#include "reportengine/checkedsavefile.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QtEndian>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;
using ArchiveCodec::damaged;

namespace {
constexpr auto kStreamVersion = QDataStream::Qt_6_4;
constexpr qint64 kHeadBytes = 6;     // magic and version
constexpr qint64 kBlockBytes = 8;    // a block's length and CRC around its payload
constexpr qint64 kTrailerBytes = 8;  // the index's offset

quint32 crcOf(QByteArrayView bytes)
{
    // In slices: zlib counts in 32-bit lengths.
    uLong crc = crc32(0L, nullptr, 0);
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype n = std::min<qsizetype>(bytes.size() - done, 1 << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes.data() + done), uInt(n));
        done += n;
    }
    return quint32(crc);
}

// Writes blocks to a sink, counting the bytes, each payload made in one reused buffer so
// that only one page is held in memory beside the page model.
class BlockWriter
{
public:
    explicit BlockWriter(std::function<void(QByteArrayView)> sink) : m_sink(std::move(sink)) {}

    quint64 offset() const { return m_offset; }
    void raw(QByteArrayView bytes)
    {
        m_sink(bytes);
        m_offset += quint64(bytes.size());
    }
    template <typename Fill>
    void block(Fill fill)
    {
        m_payload.resize(0);
        {
            QBuffer buffer(&m_payload);
            buffer.open(QIODevice::WriteOnly);
            QDataStream s(&buffer);
            s.setVersion(kStreamVersion);
            fill(s);
        }
        word(quint32(m_payload.size()));
        raw(m_payload);
        word(crcOf(m_payload));
    }
    void word(quint32 value)
    {
        char bytes[4];
        qToBigEndian(value, bytes);
        raw(QByteArrayView(bytes, 4));
    }

private:
    std::function<void(QByteArrayView)> m_sink;
    QByteArray m_payload;
    quint64 m_offset = 0;
};

void writeArchive(const PageModel &m, BlockWriter &w)
{
    QByteArray head;
    QDataStream h(&head, QIODevice::WriteOnly);
    h << ReportArchive::Magic << ReportArchive::Version;
    w.raw(head);
    w.block([&](QDataStream &s) {
        ArchiveCodec::writeTables(s, m);
        s << quint32(m.pageCount());
    });
    std::vector<quint64> offsets;
    offsets.reserve(size_t(m.pageCount()));
    for (int i = 0; i < m.pageCount(); ++i) {
        offsets.push_back(w.offset());
        w.block([&](QDataStream &s) { ArchiveCodec::writePage(s, m.page(i)); });
    }
    const quint64 index = w.offset();
    w.block([&](QDataStream &s) {
        s << quint32(offsets.size());
        for (const quint64 o : offsets)
            s << o;
    });
    char trailer[8];
    qToBigEndian(index, trailer);
    w.raw(QByteArrayView(trailer, 8));
}

// The payload of the block at `offset`, which must end exactly at `end`, its CRC checked.
QByteArray readBlock(QIODevice &device, qint64 offset, qint64 end)
{
    if (offset < kHeadBytes || end - offset < kBlockBytes || end > device.size() || !device.seek(offset))
        damaged();
    QDataStream s(&device);
    s.setVersion(kStreamVersion);
    quint32 length = 0;
    s >> length;
    if (s.status() != QDataStream::Ok || qint64(length) != end - offset - kBlockBytes)
        damaged();
    QByteArray payload = device.read(length);
    quint32 crc = 0;
    s >> crc;
    if (payload.size() != qint64(length) || s.status() != QDataStream::Ok || crc != crcOf(payload))
        damaged();
    return payload;
}

// Pages of a version 2 or 3 archive, read from its device through the page index.
class ArchivePages : public PageSource
{
public:
    ArchivePages(std::unique_ptr<QIODevice> device, PageModel tables, std::vector<qint64> offsets, qint64 indexOffset)
        : m_device(std::move(device)), m_tables(std::move(tables)), m_offsets(std::move(offsets)), m_index(indexOffset)
    {
    }

    PageData load(int index) const override
    {
        const size_t i = size_t(index);
        const qint64 end = i + 1 < m_offsets.size() ? m_offsets[i + 1] : m_index;
        const QByteArray payload = readBlock(*m_device, m_offsets[i], end);
        QDataStream s(payload);
        s.setVersion(kStreamVersion);
        PageData page = ArchiveCodec::readPage(s, m_tables);
        if (!s.atEnd())
            damaged();
        return page;
    }

private:
    std::unique_ptr<QIODevice> m_device;
    PageModel m_tables;  // only the style tables, to check the items against
    std::vector<qint64> m_offsets;
    qint64 m_index;
};

PageModel readVersion1(QDataStream &head)
{
    QByteArray payload;
    quint16 checksum = 0;
    head >> payload >> checksum;
    if (head.status() != QDataStream::Ok || quint16(qChecksum(payload)) != checksum || !head.atEnd())
        damaged();
    PageModel m;
    QDataStream s(payload);
    s.setVersion(kStreamVersion);
    ArchiveCodec::readTables(s, m, 1);
    quint32 n = 0;
    s >> n;
    ArchiveCodec::checkCount(s, n, 12);
    for (quint32 pg = 0; pg < n; ++pg)
        m.pagesForBuild().append(ArchiveCodec::readPage(s, m));
    if (s.status() != QDataStream::Ok || !s.atEnd())
        damaged();
    ArchiveCodec::checkOutline(m, m.pageCount());
    return m;
}

// Reads the tables and the page index of a version 2 or 3 archive; its pages come from
// the device when they are first asked for.
PageModel openIndexed(std::unique_ptr<QIODevice> device, quint16 version)
{
    const qint64 size = device->size();
    if (size < kHeadBytes + 2 * kBlockBytes + kTrailerBytes || !device->seek(size - kTrailerBytes))
        damaged();
    QDataStream t(device.get());
    t.setVersion(kStreamVersion);
    quint64 indexOffset = 0;
    t >> indexOffset;
    if (t.status() != QDataStream::Ok || indexOffset < quint64(kHeadBytes + kBlockBytes)
        || indexOffset > quint64(size - kTrailerBytes - kBlockBytes))
        damaged();
    const auto index = qint64(indexOffset);

    const QByteArray indexPayload = readBlock(*device, index, size - kTrailerBytes);
    QDataStream ix(indexPayload);
    ix.setVersion(kStreamVersion);
    quint32 count = 0;
    ix >> count;
    ArchiveCodec::checkCount(ix, count, 8);
    std::vector<qint64> offsets(count);
    for (qint64 &o : offsets) {
        quint64 value = 0;
        ix >> value;
        if (value >= quint64(index))
            damaged();
        o = qint64(value);
    }
    if (ix.status() != QDataStream::Ok || !ix.atEnd())
        damaged();
    for (size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] <= offsets[i - 1])
            damaged();

    PageModel m;
    const QByteArray tablesPayload = readBlock(*device, kHeadBytes, count ? offsets.front() : index);
    QDataStream s(tablesPayload);
    s.setVersion(kStreamVersion);
    ArchiveCodec::readTables(s, m, version);
    quint32 pages = 0;
    s >> pages;
    if (s.status() != QDataStream::Ok || !s.atEnd() || pages != count)
        damaged();
    ArchiveCodec::checkOutline(m, int(count));

    PageModel tables;
    tables.textStylesForBuild() = m.textStyles();
    tables.pensForBuild() = m.pens();
    tables.fillsForBuild() = m.fills();
    m.setPageSource(std::make_shared<ArchivePages>(std::move(device), std::move(tables), std::move(offsets), index),
                    int(count));
    return m;
}

// The archive on `device`: versions 3 and 2 with their pages read on demand, or version 1
// whole.
PageModel read(std::unique_ptr<QIODevice> device)
{
    QDataStream head(device.get());
    head.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    head >> magic;
    if (head.status() != QDataStream::Ok || magic != ReportArchive::Magic)
        throw ModuleError(u"O arquivo não é um arquivo de relatório."_s);
    head >> version;
    if (head.status() != QDataStream::Ok)
        damaged();
    if (version == 1)
        return readVersion1(head);
    if (version != 2 && version != ReportArchive::Version)
        throw ModuleError(u"A versão %1 do arquivo de relatório não é suportada."_s.arg(version));
    return openIndexed(std::move(device), version);
}

// Reads every page now, so that a damaged one fails here.
PageModel readAll(std::unique_ptr<QIODevice> device)
{
    PageModel m = read(std::move(device));
    m.readAllPages();
    return m;
}

// The archive at `path`, a regular file: its pages are read where the index says. Like the
// other archive errors, a failure says why and leaves naming the file to the caller.
std::unique_ptr<QIODevice> openFile(const QString &path)
{
    const auto refuse = [](QString reason) {
        reason[0] = reason.at(0).toUpper();
        throw ModuleError(reason + u'.');
    };
    int fd;
    // Without waiting for a writer when the path is a FIFO.
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        refuse(systemErrorText(errno));
    struct stat st;
    const int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (statError != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (statError != 0)
            refuse(systemErrorText(statError));
        if (S_ISDIR(st.st_mode))
            refuse(systemErrorText(EISDIR));
        refuse(u"não é um arquivo comum"_s);
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(file->errorString());
    }
    return file;
}
} // namespace

QByteArray ReportArchive::toBytes(const PageModel &pages)
{
    QByteArray out;
    BlockWriter w([&out](QByteArrayView bytes) { out.append(bytes); });
    writeArchive(pages, w);
    return out;
}

PageModel ReportArchive::fromBytes(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return readAll(std::move(buffer));
}

void ReportArchive::save(const PageModel &pages, const QString &path)
{
    CheckedSaveFile file(path, u"Não foi possível gravar o arquivo de relatório \"%1\""_s);
    file.open();
    BlockWriter w([&file](QByteArrayView bytes) { file.write(bytes); });
    writeArchive(pages, w);
    file.commit();
}

PageModel ReportArchive::load(const QString &path)
{
    return readAll(openFile(path));
}

PageModelPtr ReportArchive::open(const QString &path)
{
    auto pages = std::make_shared<PageModel>(read(openFile(path)));
    if (pages->pageCount() > 0)
        pages->page(0);
    return pages;
}
