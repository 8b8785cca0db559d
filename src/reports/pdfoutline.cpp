// The outline tree as PDF objects made with qpdf, appended as an incremental update.
#include "reports/pdfoutline.h"

#include "common/moduleerror.h"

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

// There are 72 points per inch and 25.4 mm per inch, so 10 mm is about 28.35 points.
constexpr double PointsPerMm = 72.0 / 25.4;

// The destination is /XYZ with left, top and a null zoom, so the viewer keeps its zoom. Example:
// for a MediaBox of [0 0 595 842] and a top of 10 mm, the target y is 842 − 28.35 = 813.65.
// Without a readable box, 0 is used for both left and top.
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
        // A bookmark whose page is out of range is skipped together with all its children.
        if (mark.page < 0 || size_t(mark.page) >= pages.size())
            continue;
        // Each item is an indirect object so that its parent, its siblings and its children can
        // refer to it.
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        made.push_back(item);
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(mark.title.toStdString()));
        item.replaceKey("/Parent", parent);
        item.replaceKey("/Dest", destination(pages[size_t(mark.page)], mark.top));
        // Children are added first because they need this item as their /Parent. /Count is set
        // only when positive, which marks the item as open.
        const int below = addItems(pdf, item, mark.children, pages, made);
        if (below > 0)
            item.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
        // The sum counts the item and its open descendants. Two items, the first with three
        // children, give 1 + 3 + 1 = 5.
        visible += 1 + below;
        items.push_back(item);
    }
    // Siblings are chained both ways with /Prev and /Next, in the order of `marks`.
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

// Where the file's last cross-reference section starts; -1 when the tail is not readable.
qsizetype lastXref(const QByteArray &pdf)
{
    // lastIndexOf finds the final "startxref", the one after any earlier updates. Its keyword is 9
    // bytes long, followed by blanks and then the offset's digits.
    const qsizetype at = pdf.lastIndexOf("startxref");
    if (at < 0)
        return -1;
    qsizetype i = at + 9;
    while (i < pdf.size() && (pdf.at(i) == ' ' || pdf.at(i) == '\r' || pdf.at(i) == '\n'))
        ++i;
    qsizetype end = i;
    while (end < pdf.size() && pdf.at(end) >= '0' && pdf.at(end) <= '9')
        ++end;
    bool ok = false;
    const qsizetype offset = pdf.mid(i, end - i).toLongLong(&ok);
    // An offset that does not lie inside the file counts as unreadable.
    return ok && offset >= 0 && offset < pdf.size() ? offset : -1;
}

// `pdf` with `objects` appended as an incremental update: the file's own bytes stay as
// they are, so adding an outline costs no more than the outline itself.
QByteArray appendUpdate(const QByteArray &pdf, qsizetype previousXref, QPDF &doc,
                        const std::vector<QPDFObjectHandle> &objects)
{
    QByteArray out;
    out.reserve(pdf.size() + 256 * qsizetype(objects.size()) + 1024);
    out += pdf;
    // The line break makes sure the first new object starts on its own line.
    if (!out.endsWith('\n'))
        out += '\n';
    struct Entry
    {
        int id;
        int generation;
        qsizetype offset;
    };
    std::vector<Entry> entries;
    for (QPDFObjectHandle o : objects) {
        // Each offset is taken before its "id gen obj" header is written and is counted from the
        // start of the whole file, as the cross-reference table needs.
        entries.push_back({o.getObjectID(), o.getGeneration(), out.size()});
        out += QByteArray::number(o.getObjectID()) + ' ' + QByteArray::number(o.getGeneration()) + " obj\n";
        // Only the object's own contents are written. References to other objects stay as
        // references.
        out += QByteArray::fromStdString(o.unparseResolved());
        out += "\nendobj\n";
    }
    // After sorting, runs of consecutive ids become subsections. Ids 1, 2, 3 and 7 give "1 3"
    // followed by three entries, then "7 1" followed by one.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });

    const qsizetype xref = out.size();
    out += "xref\n";
    for (size_t first = 0; first < entries.size();) {
        size_t last = first;
        while (last + 1 < entries.size() && entries[last + 1].id == entries[last].id + 1)
            ++last;
        out += QByteArray::number(entries[first].id) + ' ' + QByteArray::number(qint64(last - first + 1)) + '\n';
        for (size_t i = first; i <= last; ++i) {
            char line[32];
            // Each entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, "n", a
            // blank and a line feed.
            std::snprintf(line, sizeof line, "%010lld %05d n \n", static_cast<long long>(entries[i].offset),
                          entries[i].generation);
            out += line;
        }
        first = last + 1;
    }

    QPDFObjectHandle old = doc.getTrailer();
    QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
    // The new trailer carries over the old trailer's /Root, /Info and /ID. /Prev points to the
    // earlier table, so readers follow the chain back.
    for (const char *key : {"/Root", "/Info", "/ID"})
        if (old.hasKey(key))
            trailer.replaceKey(key, old.getKey(key));
    long long size = old.getKey("/Size").isInteger() ? old.getKey("/Size").getIntValue() : 0;
    // /Size must exceed the highest id, so it is at least the largest new id plus one.
    size = std::max(size, static_cast<long long>(entries.back().id) + 1);
    trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
    trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previousXref));
    out += "trailer\n" + QByteArray::fromStdString(trailer.unparse()) + "\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

QByteArray PdfOutline::add(const QByteArray &pdf, const QList<PdfBookmark> &bookmarks)
{
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        // Parse errors from qpdf surface as exceptions and are turned into a ModuleError below.
        doc.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();

        QPDFObjectHandle outlines = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
        // The root is listed as changed because it gains /Outlines and /PageMode. addItems appends
        // every item it makes to this list.
        std::vector<QPDFObjectHandle> changed = {doc.getRoot(), outlines};
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        const int visible = addItems(doc, outlines, bookmarks, pages, changed);
        outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(visible));
        QPDFObjectHandle root = doc.getRoot();
        root.replaceKey("/Outlines", outlines);
        // /UseOutlines asks viewers to open the bookmarks panel.
        root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));

        // A file with a classic cross-reference table (Qt writes one) takes an update
        // appended to it; any other is rewritten whole.
        const qsizetype xref = lastXref(pdf);
        // The update rewrites the root under its own id, so the root must be indirect. Checking
        // for "xref" at the offset tells a classic table apart from a cross-reference stream.
        if (xref >= 0 && pdf.mid(xref, 4) == "xref" && root.isIndirect())
            return appendUpdate(pdf, xref, doc, changed);

        QPDFWriter writer(doc);
        writer.setOutputMemory();
        // The page streams are already compressed: copy them as they are.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        // Existing object streams are kept as they are rather than rebuilt.
        writer.setObjectStreamMode(qpdf_o_preserve);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception &e) {
        // Any qpdf failure, whether in parsing or writing, becomes a ModuleError carrying qpdf's
        // message.
        throw ModuleError(u"Não foi possível acrescentar os marcadores ao PDF: %1"_s.arg(QString::fromLocal8Bit(e.what())));
    }
}
