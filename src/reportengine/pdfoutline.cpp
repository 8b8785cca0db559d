// The outline tree as PDF objects made with qpdf, appended as an incremental update.
#include "reportengine/pdfoutline.h"

#include "common/moduleerror.h"
#include "reportengine/pdffileinput.h"

#include <QFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

QPDFObjectHandle destination(QPDFPageObjectHelper &page, double topMm)
{
    // The page's own box, so the top is right whatever origin the writer chose.
    QPDFObjectHandle box = page.getAttribute("/MediaBox", false);
    double left = 0, top = 0;
    if (box.isArray() && box.getArrayNItems() == 4) {
        left = box.getArrayItem(0).getNumericValue();
        top = box.getArrayItem(3).getNumericValue();
    }
    return QPDFObjectHandle::newArray({page.getObjectHandle(), QPDFObjectHandle::newName("/XYZ"),
                                       QPDFObjectHandle::newReal(left, 2), QPDFObjectHandle::newReal(top - topMm * PointsPerMm, 2),
                                       QPDFObjectHandle::newNull()});
}

// Adds `marks` under `parent` and returns how many items open below it (PDF's /Count).
// Every object made is appended to `made`.
int addItems(QPDF &pdf, QPDFObjectHandle parent, const QList<PdfBookmark> &marks,
             std::vector<QPDFPageObjectHelper> &pages, std::vector<QPDFObjectHandle> &made)
{
    std::vector<QPDFObjectHandle> items;
    int visible = 0;
    for (const PdfBookmark &mark : marks) {
        if (mark.page < 0 || size_t(mark.page) >= pages.size())
            continue;
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        made.push_back(item);
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(mark.title.toStdString()));
        item.replaceKey("/Parent", parent);
        item.replaceKey("/Dest", destination(pages[size_t(mark.page)], mark.top));
        const int below = addItems(pdf, item, mark.children, pages, made);
        if (below > 0)
            item.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
        visible += 1 + below;
        items.push_back(item);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            items[i].replaceKey("/Prev", items[i - 1]);
        if (i + 1 < items.size())
            items[i].replaceKey("/Next", items[i + 1]);
    }
    if (!items.empty()) {
        parent.replaceKey("/First", items.front());
        parent.replaceKey("/Last", items.back());
    }
    return visible;
}

// Where the file's last cross-reference section starts, from the file's last bytes `tail`
// (which end at `fileSize`); -1 when the tail is not readable.
qint64 lastXref(QByteArrayView tail, qint64 fileSize)
{
    const qsizetype at = tail.lastIndexOf(QByteArrayView("startxref"));
    if (at < 0)
        return -1;
    qsizetype i = at + 9;
    while (i < tail.size() && (tail.at(i) == ' ' || tail.at(i) == '\r' || tail.at(i) == '\n'))
        ++i;
    qsizetype end = i;
    while (end < tail.size() && tail.at(end) >= '0' && tail.at(end) <= '9')
        ++end;
    bool ok = false;
    const qint64 offset = tail.sliced(i, end - i).toLongLong(&ok);
    return ok && offset >= 0 && offset < fileSize ? offset : -1;
}

// The incremental update that appends `objects` to a file of `base` bytes whose last
// cross-reference section starts at `previousXref`: the file's own bytes stay as they
// are, so adding an outline costs no more than the outline itself.
QByteArray updateBytes(qint64 base, qint64 previousXref, QPDF &doc, const std::vector<QPDFObjectHandle> &objects)
{
    QByteArray out;
    out.reserve(256 * qsizetype(objects.size()) + 1024);
    struct Entry
    {
        int id;
        int generation;
        qint64 offset;
    };
    std::vector<Entry> entries;
    for (QPDFObjectHandle o : objects) {
        entries.push_back({o.getObjectID(), o.getGeneration(), base + out.size()});
        out += QByteArray::number(o.getObjectID()) + ' ' + QByteArray::number(o.getGeneration()) + " obj\n";
        out += QByteArray::fromStdString(o.unparseResolved());
        out += "\nendobj\n";
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });

    const qint64 xref = base + out.size();
    out += "xref\n";
    for (size_t first = 0; first < entries.size();) {
        size_t last = first;
        while (last + 1 < entries.size() && entries[last + 1].id == entries[last].id + 1)
            ++last;
        out += QByteArray::number(entries[first].id) + ' ' + QByteArray::number(qint64(last - first + 1)) + '\n';
        for (size_t i = first; i <= last; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "%010lld %05d n \n", static_cast<long long>(entries[i].offset),
                          entries[i].generation);
            out += line;
        }
        first = last + 1;
    }

    QPDFObjectHandle old = doc.getTrailer();
    QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
    for (const char *key : {"/Root", "/Info", "/ID"})
        if (old.hasKey(key))
            trailer.replaceKey(key, old.getKey(key));
    long long size = old.getKey("/Size").isInteger() ? old.getKey("/Size").getIntValue() : 0;
    size = std::max(size, static_cast<long long>(entries.back().id) + 1);
    trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
    trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previousXref));
    out += "trailer\n" + QByteArray::fromStdString(trailer.unparse()) + "\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Makes the outline objects in `doc`; returns every object made or changed.
std::vector<QPDFObjectHandle> buildOutline(QPDF &doc, const QList<PdfBookmark> &bookmarks)
{
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
    QPDFObjectHandle outlines = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
    std::vector<QPDFObjectHandle> changed = {doc.getRoot(), outlines};
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    const int visible = addItems(doc, outlines, bookmarks, pages, changed);
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(visible));
    QPDFObjectHandle root = doc.getRoot();
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    return changed;
}

// The whole document rewritten, for a file whose last cross-reference is not a classic
// table (Qt always writes one).
QByteArray rewritten(QPDF &doc)
{
    QPDFWriter writer(doc);
    writer.setOutputMemory();
    // The page streams are already compressed: copy them as they are.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.setObjectStreamMode(qpdf_o_preserve);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
}

[[noreturn]] void outlineFailed(const std::exception &e)
{
    throw ModuleError(u"Não foi possível acrescentar os marcadores ao PDF: %1"_s.arg(QString::fromLocal8Bit(e.what())));
}

constexpr qint64 kTailBytes = 1024;
constexpr qint64 kCopyChunk = 1 << 20;

[[noreturn]] void readFailed(const QString &path, const QFile &file)
{
    throw ModuleError(u"Não foi possível ler o PDF \"%1\": %2"_s.arg(path, file.errorString()));
}

} // namespace

PdfOutline::Update PdfOutline::update(const QString &path, const QList<PdfBookmark> &bookmarks)
{
    if (bookmarks.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        readFailed(path, file);
    const qint64 size = file.size();
    Update result;
    try {
        // qpdf reads the objects it needs from the file, not the page contents.
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processInputSource(std::make_shared<PdfFileInput>(path));
        const std::vector<QPDFObjectHandle> changed = buildOutline(doc, bookmarks);
        const qint64 tailStart = std::max<qint64>(0, size - kTailBytes);
        if (!file.seek(tailStart))
            readFailed(path, file);
        const QByteArray tail = file.read(size - tailStart);
        const qint64 xref = lastXref(tail, size);
        QByteArray head;
        if (xref >= 0 && file.seek(xref))
            head = file.read(4);
        if (head == "xref" && doc.getRoot().isIndirect()) {
            const bool newline = tail.endsWith('\n');
            result.bytes = updateBytes(size + (newline ? 0 : 1), xref, doc, changed);
            if (!newline)
                result.bytes.prepend('\n');
        } else {
            result.bytes = rewritten(doc);
            result.whole = true;
        }
    } catch (const ModuleError &) {
        throw;  // the file's own read error, said as it is
    } catch (const std::exception &e) {
        outlineFailed(e);
    }
    return result;
}

void PdfOutline::add(const QString &path, const QList<PdfBookmark> &bookmarks,
                     const std::function<void(QByteArrayView)> &write)
{
    const Update made = update(path, bookmarks);
    if (made.whole) {
        write(made.bytes);
        return;
    }
    // The file's own bytes go through as they are, a piece at a time.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        readFailed(path, file);
    const qint64 size = file.size();
    QByteArray chunk;
    for (qint64 done = 0; done < size; done += chunk.size()) {
        chunk = file.read(std::min(kCopyChunk, size - done));
        if (chunk.isEmpty())
            readFailed(path, file);
        write(chunk);
    }
    if (!made.bytes.isEmpty())
        write(made.bytes);
}
