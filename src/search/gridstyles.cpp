// The built-in grid style sheets and picture lists, and how a QTableView takes a sheet on.
#include "search/gridstyles.h"

#include "search/gridstyledelegate.h"

#include <QHeaderView>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace GridStyles {

// Takes the low byte as red, the next as green and the third as blue, and drops any higher bits:
// 6956042 splits into 10, 36 and 106 from the low byte up.
QColor fromBgr(quint32 value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

namespace {

QFont pixelFont(const QString &family, int pixels)
{
    // Sized in pixels rather than points, with weight and slant set explicitly, so a sheet's font
    // keeps one pixel height whatever the screen's resolution setting.
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// Both built-in sheets start from this one and differ only in `name`; selection and inactive
// selection share colours, so a selected row looks the same whether the grid has focus or not.
Sheet windowsStandard(const QString &name)
{
    const QFont verdana = pixelFont(u"Verdana"_s, 11);
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor navy = fromBgr(6956042);     // RGB 10, 36, 106
    const QColor silver = fromBgr(13160660);  // RGB 212, 208, 200

    Sheet s;
    s.name = name;
    s.caption = u"Windows Standard"_s;
    s.Content = {white, black, verdana};
    s.ContentEven = {fromBgr(15593713), black, verdana};
    s.ContentOdd = {white, black, verdana};
    s.Inactive = {navy, white, verdana};
    s.Selection = {navy, white, verdana};
    s.Footer = {silver, black, verdana};
    s.Group = {QColor(128, 128, 128), silver, verdana};
    s.GroupByBox = {fromBgr(10841658), white, verdana};
    // The invalid text colour makes palette() leave the header's own text colour in place.
    s.Header = {fromBgr(12377822), QColor(), verdana};
    s.Indicator = {silver, black, verdana};
    s.Preview = {white, navy, verdana};
    return s;
}

Repository build()
{
    Repository r;
    r.Default = windowsStandard(u"Default"_s);
    r.Default2 = windowsStandard(u"Default2"_s);
    // Only Default2 gets a band header; in Default it stays an empty optional.
    r.Default2.BandHeader = Element{fromBgr(13160660), QColor(Qt::black), pixelFont(u"Tahoma"_s, 13)};
    return r;
}

} // namespace

const Repository &Main_StyleRepository()
{
    // A function-local static, so the repository is built on the first call only and the reference
    // stays valid for the rest of the program.
    static const Repository repository = build();
    return repository;
}

const ImageList &ImageListPneus()
{
    static const ImageList list{QSize(48, 70), true, {}};
    return list;
}

const ImageList &ImageListVeiculos()
{
    static const ImageList list{QSize(48, 70), true, {}};
    return list;
}

QPalette palette(const Element &element, const QPalette &base)
{
    // Starting from `base` keeps every role not set here as the widget had it.
    QPalette p = base;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        p.setColor(role, element.background);
    // Skipping an invalid text colour is what makes it mean the grid's default.
    if (element.text.isValid()) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(role, element.text);
    }
    return p;
}

void apply(QTableView *view, const Sheet &sheet)
{
    view->setFont(sheet.Content.font);
    QPalette p = view->palette();
    p.setColor(QPalette::Base, sheet.Content.background);
    p.setColor(QPalette::Text, sheet.Content.text);
    // Used because alternating row colours are switched on below; the delegate still paints each
    // row's own background over it.
    p.setColor(QPalette::AlternateBase, sheet.ContentEven.background);
    p.setColor(QPalette::Active, QPalette::Highlight, sheet.Selection.background);
    p.setColor(QPalette::Active, QPalette::HighlightedText, sheet.Selection.text);
    p.setColor(QPalette::Inactive, QPalette::Highlight, sheet.Inactive.background);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, sheet.Inactive.text);
    view->setPalette(p);
    view->setAlternatingRowColors(true);

    // The old delegate, if any, was ours: a view takes one sheet at a time.
    QAbstractItemDelegate *old = view->itemDelegate();
    view->setItemDelegate(new GridStyleDelegate(sheet, view));
    // The new delegate is parented to the view, which deletes it; the old one is deleted later
    // from the event loop, and only when it is a GridStyleDelegate the view parents.
    if (old && old->parent() == view && qobject_cast<GridStyleDelegate *>(old))
        old->deleteLater();

    QHeaderView *header = view->horizontalHeader();
    header->setPalette(palette(sheet.Header, header->palette()));
    header->setFont(sheet.Header.font);
    // The vertical header is the row indicator.
    QHeaderView *indicator = view->verticalHeader();
    indicator->setPalette(palette(sheet.Indicator, indicator->palette()));
    indicator->setFont(sheet.Indicator.font);
}

void applyFooter(QWidget *footer, const Sheet &sheet)
{
    // A plain widget does not paint its Window colour without this, so the footer background would
    // not show.
    footer->setAutoFillBackground(true);
    footer->setPalette(palette(sheet.Footer, footer->palette()));
    footer->setFont(sheet.Footer.font);
}

} // namespace GridStyles
