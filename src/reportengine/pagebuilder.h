// Appends primitives to the page being laid out: measures and breaks texts once, keeps
// each distinct text of a page once in its pool, joins line segments that continue each
// other, and fills reserved texts later.
#pragma once

#include "reportengine/linemerger.h"
#include "reportengine/pagemodel.h"
#include "reportengine/stringindex.h"
#include "reportengine/textmeasurer.h"

#include <QColor>
#include <vector>
#include <memory>

class PageBuilder
{
public:
    explicit PageBuilder(std::shared_ptr<PageModel> model);

    PageModel &model() { return *m_model; }
    // Whether segments that continue a line on the same page join it (on by default);
    // the pages draw the same either way.
    void setMergesLines(bool on) { m_mergesLines = on; }
    int currentPage() const { return m_page; }
    int newPage();
    // Releases the spare capacity of every page once nothing more is added.
    void finish();

    struct TextFormat
    {
        FontDescription font;
        QColor color = Qt::black;
        int alignment = Primitive::AlignLeft;
        bool wrap = false;
        bool clip = true;
        bool stretch = false;
        // Moved left later (beside a page count): lines are not joined across where it may go.
        bool movable = false;
    };
    // Lays `text` out in the box (mm); returns the height used (the box's, or more when
    // stretching). An empty text adds nothing.
    double addText(const TextFormat &fmt, QRectF box, QStringView text);
    // Adds a text whose content comes later (page counts); returns its item index.
    int reserveText(const TextFormat &fmt, QRectF box);
    // Sets the content of a reserved text on `page`, replacing an earlier content.
    void fillText(int page, int item, QStringView text);

    void addLine(QPointF from, QPointF to, const QColor &color, double weightPt);
    void addRect(QRectF box, const QColor &penColor, double penWidthPt, const QColor &brush, bool filled);

    // Width in mm of `text` on one line.
    double textWidth(const TextFormat &fmt, QStringView text);
    // Drops the lines of text item `item` on `page` whose baseline lies below `bottom`
    // (mm; the first line always stays) and clips the text's box at `bottom`.
    void cutText(int page, int item, double bottom);

    // Height in mm that `text` needs in a box `width` mm wide.
    double textHeight(const TextFormat &fmt, double width, QStringView text);

private:
    int fontIndex(const FontDescription &font);
    quint32 poolOffset(QStringView text);
    double placeText(const TextFormat &fmt, QRectF box, QStringView text);

    std::shared_ptr<PageModel> m_model;
    // Widths are cached for one layout only, so nothing of a report stays behind it.
    TextMeasurer m_measurer;
    LineMerger m_merger;
    bool m_mergesLines = true;
    int m_page = -1;
    // Texts already in the current page's pool.
    StringIndex m_poolIndex;
    std::vector<std::pair<quint32, quint32>> m_poolEntries;
    std::vector<int> m_faceOfFont;  // measurer face per font index
    QList<TextMeasurer::Line> m_lines;
    int m_lastFont = -1;
    FontDescription m_lastFace;
};
