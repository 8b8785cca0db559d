// Appends primitives to the page being laid out: measures and breaks texts once, keeps
// each distinct text of a page once in its pool, and fills reserved texts later.
#pragma once

#include "printing/pagemodel.h"
#include "printing/textmeasurer.h"

#include <QColor>
#include <QHash>
#include <memory>

class PageBuilder
{
public:
    explicit PageBuilder(std::shared_ptr<PageModel> model);

    PageModel &model() { return *m_model; }
    int currentPage() const { return m_page; }
    int newPage();

    struct TextSpec
    {
        FontSpec font;
        QColor color = Qt::black;
        int alignment = Primitive::AlignLeft;
        bool wrap = false;
        bool clip = true;
        bool stretch = false;
    };
    // Lays `text` out in the box (mm); returns the height used (the box's, or more when
    // stretching).
    double addText(const TextSpec &spec, QRectF box, QStringView text);
    // Adds a text whose content comes later (page counts); returns its item index.
    int reserveText(const TextSpec &spec, QRectF box);
    // Sets the content of a reserved text on `page`.
    void fillText(int page, int item, QStringView text);

    void addLine(QPointF from, QPointF to, const QColor &color, double weightPt);
    void addRect(QRectF box, const QColor &penColor, double penWidthPt, const QColor &brush, bool filled);

    // Height in mm that `text` needs in a box `width` mm wide.
    double textHeight(const TextSpec &spec, double width, QStringView text);

private:
    int fontIndex(const FontSpec &font);
    quint32 poolOffset(QStringView text);
    void appendLines(PageData &page, int fontIdx, int alignment, double width, const QList<QStringView> &lines);

    std::shared_ptr<PageModel> m_model;
    TextMeasurer &m_measurer;
    int m_page = -1;
    QHash<QString, quint32> m_poolIndex;
    int m_lastFont = -1;
    FontSpec m_lastSpec;
};
