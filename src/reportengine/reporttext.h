// Common look of the text objects (label, data text, system variable): font, colour,
// alignment, wrapping. The text itself comes from the subclass.
#pragma once

#include "reportengine/reportobject.h"

#include <QColor>

enum class TextAlignment { Left, Center, Right };

class ReportText : public ReportObject
{
public:
    // The text as it prints now (formatted value, label caption...).
    virtual QString text() const = 0;

    QString fontFamily() const { return m_family; }
    double fontSize() const { return m_size; }  // points
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    void setFont(const QString &family, double points, bool bold = false, bool italic = false);
    void setBold(bool bold) { m_bold = bold; }

    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }

    // Breaks at spaces; a word wider than the box breaks between characters. Line
    // breaks in the text (CR, LF, CRLF) always break.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }

    // Text is clipped to its own box (never to the band); off lets it run past the box.
    bool clipped() const { return m_clip; }
    void setClipped(bool on) { m_clip = on; }

    // The box grows downwards to hold every line (and a growing band with it).
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { m_stretch = on; }

    // Lines below the band may run into the band printed right under it on the same
    // page. A band that cuts spills (ReportBand::cutsSpill), a page end or the end of the
    // band's run cuts them at the band's bottom instead: the lines below it are dropped,
    // never painted over, so no hidden text reaches a document's text layer.
    bool spillsIntoNextBand() const { return m_spill; }
    void setSpillsIntoNextBand(bool on) { m_spill = on; }

private:
    QString m_family = QStringLiteral("Arial");
    double m_size = 10;
    bool m_bold = false;
    bool m_italic = false;
    QColor m_color = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_wordWrap = false;
    bool m_clip = true;
    bool m_stretch = false;
    bool m_spill = false;
};

class ReportLabel : public ReportText
{
public:
    Type type() const override { return Type::Label; }
    QString text() const override { return m_caption; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

private:
    QString m_caption;
};
