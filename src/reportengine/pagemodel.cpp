// Style tables, page access and text queries of the page model.
#include "reportengine/pagemodel.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Searches with operator== in a linear scan and appends only when no equal entry exists, so
// indices already handed out never move.
template <typename T>
int indexOrAdd(QList<T> &list, const T &value)
{
    const qsizetype i = list.indexOf(value);
    if (i >= 0)
        return int(i);
    list.append(value);
    return int(list.size() - 1);
}

// The letters of `text` without their accents (marks): "Pão Açúcar" gives "Pao Acucar".
QString withoutAccents(const QString &text)
{
    // A text that is entirely ASCII has no marks to remove, so it is returned as it is without
    // normalising.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    // Decomposition splits an accented letter into its base letter and a combining mark ("É"
    // becomes "E" plus an acute mark); dropping the non-spacing marks leaves the base letters.
    QString bare = text.normalized(QString::NormalizationForm_D);
    bare.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return bare;
}

bool sameLine(const TextLine &a, const TextLine &b)
{
    return a.offset == b.offset && a.length == b.length && a.last == b.last && a.dx == b.dx;
}

bool samePrimitive(const Primitive &a, const Primitive &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.style == b.style && a.kind == b.kind
        && a.flags == b.flags && a.data == b.data;
}
}

// Counts capacities rather than sizes, because reserved space is held whether or not it is used;
// the pool costs 2 bytes per QChar.
qsizetype PageData::memoryUse() const
{
    return items.capacity() * qsizetype(sizeof(Primitive)) + lines.capacity() * qsizetype(sizeof(TextLine))
        + pool.capacity() * 2 + qsizetype(sizeof(PageData));
}

namespace {
// Pages beyond which a model's memory is worth giving back: some megabytes.
constexpr qsizetype kLargeModelPages = 256;
constexpr int kTrimDelayMs = 1000;
}

PageSource::~PageSource() = default;

PageModel::~PageModel()
{
    // Only the last holder of the pages frees them.
    m_release.large = m_pages.size() > kLargeModelPages && m_pages.isDetached();
}

PageModel::MemoryRelease::~MemoryRelease()
{
#ifdef __GLIBC__
    if (!large)
        return;
    // Trimming a large heap costs a few tenths of a second of system calls. Inside an event
    // loop (a window about to lay out and show its next report) it waits a second, so the
    // next report's first page is on screen before it; a program with no event loop
    // running (an export) trims at once.
    QCoreApplication *app = QCoreApplication::instance();
    // With no application, off the application's thread, or with no event loop running, there is
    // nothing to defer to, so the trim happens immediately.
    if (!app || QThread::currentThread() != app->thread() || QThread::currentThread()->loopLevel() == 0) {
        malloc_trim(0);
        return;
    }
    static bool pending = false;
    // std::exchange returns the previous flag, so models destroyed while a trim is already
    // scheduled share that single timer instead of queuing more.
    if (std::exchange(pending, true))
        return;
    QTimer::singleShot(kTrimDelayMs, app, [] {
        // The flag is cleared before trimming, so a model released after this point schedules a
        // fresh trim.
        pending = false;
        malloc_trim(0);
    });
#endif
}

const PageData &PageModel::page(int index) const
{
    // A page is loaded only while a source is set and the page is still unread. If load() throws,
    // m_unread stays true, so the next request tries again. m_pages is mutable so that const
    // access can fill it.
    if (m_source && m_unread.at(size_t(index))) {
        m_pages[index] = m_source->load(index);
        m_unread[size_t(index)] = false;
    }
    return m_pages.at(index);
}

void PageModel::setPageSource(std::shared_ptr<const PageSource> source, int count)
{
    m_source = std::move(source);
    // Every earlier page is replaced by count empty pages, all marked unread.
    m_pages = QList<PageData>(count);
    m_unread.assign(size_t(count), true);
}

void PageModel::readAllPages()
{
    for (int i = 0; i < pageCount(); ++i)
        page(i);
    // After every page is read, the source and the unread flags are dropped; page() then
    // short-circuits on the null source and never touches the emptied m_unread.
    m_source.reset();
    m_unread.clear();
}

int PageModel::addPage()
{
    m_pages.append(PageData());
    return int(m_pages.size() - 1);
}

int PageModel::fontIndex(const FontDescription &font)
{
    // Fonts match by face alone (family, size, bold, italic), so the metrics of the first
    // description added are the ones kept.
    for (qsizetype i = 0; i < m_fonts.size(); ++i)
        if (m_fonts.at(i).sameFace(font))
            return int(i);
    m_fonts.append(font);
    return int(m_fonts.size() - 1);
}

int PageModel::textStyleIndex(const TextStyle &style)
{
    return indexOrAdd(m_textStyles, style);
}

int PageModel::penIndex(const PenStyle &pen)
{
    return indexOrAdd(m_pens, pen);
}

int PageModel::fillIndex(const FillStyle &fill)
{
    return indexOrAdd(m_fills, fill);
}

int PageModel::addOutlineNode(const OutlineNode &node)
{
    m_outline.append(node);
    return int(m_outline.size() - 1);
}

QString PageModel::textOf(int page, int item) const
{
    const PageData &p = this->page(page);
    QString text;
    for (quint32 i = p.items.at(item).data; i < quint32(p.lines.size()); ++i) {
        const TextLine &l = p.lines.at(i);
        if (i != p.items.at(item).data)
            text += QLatin1Char('\n');
        text += QStringView(p.pool).mid(l.offset, l.length);
        if (l.last)
            break;
    }
    return text;
}

QList<PageText> PageModel::texts(int page) const
{
    QList<PageText> out;
    const PageData &p = this->page(page);
    for (qsizetype i = 0; i < p.items.size(); ++i) {
        const Primitive &item = p.items.at(i);
        if (item.kind != Primitive::Text)
            continue;
        // Only text primitives are listed; the font is taken through the text style, and the
        // alignment is the low two flag bits.
        out.append(PageText{item.box(), textOf(page, int(i)), m_textStyles.at(item.style).font,
                            item.flags & Primitive::AlignMask, int(i)});
    }
    return out;
}

QList<PageModel::Hit> PageModel::find(const QString &needle, bool accentSensitive) const
{
    QList<Hit> hits;
    // An empty needle returns no hits rather than matching every text.
    if (needle.isEmpty())
        return hits;
    // When matching without accents, both the needle and each text are stripped of accents.
    // Searching visits every page, so every page of a page source gets loaded.
    const QString bare = withoutAccents(needle);
    for (int pg = 0; pg < pageCount(); ++pg) {
        const PageData &p = page(pg);
        for (qsizetype i = 0; i < p.items.size(); ++i) {
            if (p.items.at(i).kind != Primitive::Text)
                continue;
            const QString text = textOf(pg, int(i));
            if (accentSensitive ? text.contains(needle, Qt::CaseInsensitive)
                                : withoutAccents(text).contains(bare, Qt::CaseInsensitive))
                hits.append(Hit{pg, int(i)});
        }
    }
    return hits;
}

qsizetype PageModel::memoryUse() const
{
    qsizetype total = sizeof(PageModel);
    for (const PageData &p : m_pages)
        total += p.memoryUse();
    total += m_fonts.capacity() * qsizetype(sizeof(FontDescription)) + m_textStyles.capacity() * qsizetype(sizeof(TextStyle))
        + m_pens.capacity() * qsizetype(sizeof(PenStyle)) + m_fills.capacity() * qsizetype(sizeof(FillStyle))
        + m_outline.capacity() * qsizetype(sizeof(OutlineNode) + 32);
    return total;
}

bool PageModel::operator==(const PageModel &o) const
{
    // title() is compared rather than m_title, so an empty title and a title equal to the document
    // name count as equal. The cheap header and table checks run before any page is read.
    if (m_pageSize != o.m_pageSize || m_documentName != o.m_documentName || title() != o.title()
        || m_outlineVisible != o.m_outlineVisible || m_noRows != o.m_noRows || m_pages.size() != o.m_pages.size()
        || m_textStyles != o.m_textStyles || m_pens != o.m_pens || m_fills != o.m_fills
        || m_fonts.size() != o.m_fonts.size() || m_outline.size() != o.m_outline.size())
        return false;
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const FontDescription &a = m_fonts.at(i), &b = o.m_fonts.at(i);
        if (!a.sameFace(b) || a.ascent != b.ascent || a.descent != b.descent || a.lineHeight != b.lineHeight)
            return false;
    }
    for (qsizetype i = 0; i < m_outline.size(); ++i) {
        const OutlineNode &a = m_outline.at(i), &b = o.m_outline.at(i);
        if (a.kind != b.kind || a.title != b.title || a.page != b.page || a.y != b.y || a.parent != b.parent)
            return false;
    }
    for (int pg = 0; pg < pageCount(); ++pg) {
        // Comparing pages loads any unread page of either model from its source.
        const PageData &a = page(pg), &b = o.page(pg);
        if (a.pool != b.pool || a.items.size() != b.items.size() || a.lines.size() != b.lines.size())
            return false;
        for (qsizetype i = 0; i < a.items.size(); ++i)
            if (!samePrimitive(a.items.at(i), b.items.at(i)))
                return false;
        for (qsizetype i = 0; i < a.lines.size(); ++i)
            if (!sameLine(a.lines.at(i), b.lines.at(i)))
                return false;
    }
    return true;
}
