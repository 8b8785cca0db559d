// Base of everything placed on a band: name, box in millimetres relative to the band,
// visibility. Event handlers change these between bands; layout reads them as it goes.
#pragma once

#include <QString>

class ReportBand;

class ReportObject
{
public:
    enum class Type { Label, DBText, SystemVariable, Line, Shape, SubReport };

    virtual ~ReportObject();
    virtual Type type() const = 0;

    ReportBand *band() const { return m_band; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // All in millimetres from the band's top-left corner.
    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setLeft(double mm) { m_left = mm; }
    void setTop(double mm) { m_top = mm; }
    void setWidth(double mm) { m_width = mm; }
    void setHeight(double mm) { m_height = mm; }
    void setGeometry(double left, double top, double width, double height);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    static constexpr double mmPerInch = 25.4;
    static constexpr double fromInches(double inches) { return inches * mmPerInch; }

private:
    friend class ReportBand;
    ReportBand *m_band = nullptr;
    QString m_name;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_visible = true;
};
