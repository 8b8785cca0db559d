// Device-free result of a report layout: per page a compact list of primitives in
// millimetres (texts already broken into lines, lines, rectangles) plus shared style tables.
#pragma once

#include <QList>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

// A font as the report names it, with its device-independent metrics in millimetres.
struct FontDescription
{
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    double ascent = 0;      // mm from the top of a line to its baseline
    double descent = 0;     // mm from the baseline to the lowest glyph
    double lineHeight = 0;  // mm from one baseline to the next

    bool sameFace(const FontDescription &o) const
    {
        return family == o.family && pointSize == o.pointSize && bold == o.bold && italic == o.italic;
    }
};

struct TextStyle
{
    quint16 font = 0;
    QRgb color = 0xff000000;
    bool clip = true;  // clipped to the text's own box
    bool operator==(const TextStyle &o) const = default;
};

struct PenStyle
{
    QRgb color = 0xff000000;
    float width = 0.75f;  // points
    bool operator==(const PenStyle &o) const = default;
};

struct FillStyle
{
    QRgb penColor = 0xff000000;
    float penWidth = 0.75f;  // points; 0 draws no outline
    QRgb brushColor = 0xffffffff;
    bool filled = true;
    bool operator==(const FillStyle &o) const = default;
};

// One drawing instruction. 24 bytes: a page of a thousand of them stays small.
struct Primitive
{
    enum Kind : quint8 { Text, Line, Rect };
    enum TextFlag : quint8 { AlignLeft = 0, AlignCenter = 1, AlignRight = 2, AlignMask = 3 };

    float x = 0, y = 0, w = 0, h = 0;  // box in mm; a line runs from (x, y) to (x + w, y + h)
    quint16 style = 0;                 // index of a text style, pen or fill by kind
    quint8 kind = Text;
    quint8 flags = 0;                  // text: horizontal alignment
    quint32 data = 0;                  // text: index of its first line in PageData::lines

    QRectF box() const { return QRectF(x, y, w, h); }
};

// A text line: a slice of the page's text pool and its offset from the box's left edge.
struct TextLine
{
    quint32 offset = 0;
    quint16 length = 0;
    quint16 last = 0;  // 1 on the last line of a text
    float dx = 0;      // mm
};

struct PageData
{
    QList<Primitive> items;  // drawn in this order
    QList<TextLine> lines;
    QString pool;            // the texts of the page, each stored once

    qsizetype memoryUse() const;
};

struct OutlineNode
{
    enum Kind : quint8 { ReportNode, PageNode, GroupNode, SubReportNode };
    Kind kind = ReportNode;
    QString title;
    int page = 0;     // 0-based
    double y = 0;     // mm from the top of the page
    int parent = -1;  // index in PageModel::outline(), -1 for a root
};

// Pages read on demand (an archive with a page index): load() returns page `index` or
// throws ModuleError when its bytes are damaged.
class PageSource
{
public:
    virtual ~PageSource();
    virtual PageData load(int index) const = 0;
};

// A text on a page as a reader sees it: used by search, tests and tools.
struct PageText
{
    QRectF box;
    QString text;  // lines joined by "\n"
    int font = 0;
    int alignment = Primitive::AlignLeft;
    int item = 0;  // index in PageData::items
};

class PageModel
{
public:
    PageModel() = default;
    ~PageModel();
    PageModel(const PageModel &) = default;
    PageModel(PageModel &&) = default;
    PageModel &operator=(const PageModel &) = default;
    PageModel &operator=(PageModel &&) = default;

    QSizeF pageSize() const { return m_pageSize; }  // mm
    void setPageSize(QSizeF mm) { m_pageSize = mm; }
    // The report's document name: a file name to suggest.
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString &name) { m_documentName = name; }
    // The name people see: the PDF's title, the print job's name, a viewer's caption;
    // the document name when none is set.
    QString title() const { return m_title.isEmpty() ? m_documentName : m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // Whether a viewer shows the outline beside the pages.
    bool outlineVisible() const { return m_outlineVisible; }
    void setOutlineVisible(bool visible) { m_outlineVisible = visible; }
    // The report had no rows: its pages are the designed blank page (or none).
    bool noRows() const { return m_noRows; }
    void setNoRows(bool noRows) { m_noRows = noRows; }

    int pageCount() const { return int(m_pages.size()); }
    // Page `index`; a page of a page source is read the first time it is asked for and
    // kept, and throws ModuleError when it is damaged.
    const PageData &page(int index) const;
    PageData &pageForBuild(int index) { return m_pages[index]; }
    int addPage();
    // Makes the model `count` pages that `source` reads when they are first asked for.
    void setPageSource(std::shared_ptr<const PageSource> source, int count);
    // Reads every page not read yet and lets go of the page source.
    void readAllPages();

    const QList<FontDescription> &fonts() const { return m_fonts; }
    const QList<TextStyle> &textStyles() const { return m_textStyles; }
    const QList<PenStyle> &pens() const { return m_pens; }
    const QList<FillStyle> &fills() const { return m_fills; }
    const QList<OutlineNode> &outline() const { return m_outline; }

    // Each returns the index of an equal entry, adding one when there is none.
    int fontIndex(const FontDescription &font);
    int textStyleIndex(const TextStyle &style);
    int penIndex(const PenStyle &pen);
    int fillIndex(const FillStyle &fill);
    int addOutlineNode(const OutlineNode &node);

    // Texts of a page in drawing order.
    QList<PageText> texts(int page) const;
    // The text of one text primitive, lines joined by "\n".
    QString textOf(int page, int item) const;
    // Pages and items whose text contains `needle`, in page order: letters match in
    // either case, and with or without their accents ("acem" finds "ACÉM") unless
    // `accentSensitive`.
    struct Hit
    {
        int page;
        int item;
    };
    QList<Hit> find(const QString &needle, bool accentSensitive = false) const;

    // Approximate heap bytes held by the pages and tables.
    qsizetype memoryUse() const;

    bool operator==(const PageModel &o) const;

    // Archive access: the tables as a whole.
    QList<FontDescription> &fontsForBuild() { return m_fonts; }
    QList<TextStyle> &textStylesForBuild() { return m_textStyles; }
    QList<PenStyle> &pensForBuild() { return m_pens; }
    QList<FillStyle> &fillsForBuild() { return m_fills; }
    QList<OutlineNode> &outlineForBuild() { return m_outline; }
    QList<PageData> &pagesForBuild() { return m_pages; }

private:
    // Hands the heap pages that a large model's pages held back to the system once they
    // are freed; the heap would otherwise keep them resident for the rest of the host's life.
    struct MemoryRelease
    {
        bool large = false;
        ~MemoryRelease();
    };
    MemoryRelease m_release;  // first, so it goes after the pages
    QSizeF m_pageSize;
    QString m_documentName;
    QString m_title;
    bool m_outlineVisible = false;
    bool m_noRows = false;
    mutable QList<PageData> m_pages;
    std::shared_ptr<const PageSource> m_source;
    // Pages of the source not read yet.
    mutable std::vector<bool> m_unread;
    QList<FontDescription> m_fonts;
    QList<TextStyle> m_textStyles;
    QList<PenStyle> m_pens;
    QList<FillStyle> m_fills;
    QList<OutlineNode> m_outline;
};

using PageModelPtr = std::shared_ptr<const PageModel>;
