// The grid style repository the search grids share: the two built-in style sheets
// `Default` (plain table views) and `Default2` (banded views: every element of `Default`
// plus a band header), and the two picture lists kept beside them. The global data module
// used to carry these; they live here because only the search grids draw with them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QSize>
#include <QString>
#include <optional>

class QTableView;
class QWidget;

namespace GridStyles {

// One element's look. An invalid text colour means "the grid's default".
struct Element
{
    QColor background;
    QColor text;
    QFont font;
};

// A named style sheet. Elements without a counterpart in a QTableView (group rows, the
// group-by box, preview rows, band headers) are kept as data for grids that have them.
struct Sheet
{
    QString name;
    QString caption;
    Element Content;
    Element ContentEven;  // 2nd, 4th, ... row
    Element ContentOdd;   // 1st, 3rd, ... row
    Element Inactive;     // selected row while the grid has no focus
    Element Selection;
    Element Footer;
    Element Group;
    Element GroupByBox;
    Element Header;
    Element Indicator;    // the row indicator column
    Element Preview;
    std::optional<Element> BandHeader;
};

struct Repository
{
    Sheet Default;
    Sheet Default2;
};

// Pictures drawn transparently; every picture has the list's size.
struct ImageList
{
    QSize size;
    bool transparent = true;
    QList<QImage> images;
};

// The shared repository (`Main_StyleRepository`), built once.
const Repository &Main_StyleRepository();

// Two lists of 48 x 70 pictures; nothing in the module fills or draws them.
const ImageList &ImageListPneus();
const ImageList &ImageListVeiculos();

// A colour stored as a decimal blue-green-red number (15593713 = RGB 241, 240, 237).
QColor fromBgr(quint32 value);

// `base` with the element's background as Window, Button and Base, and its text colour
// (when set) as WindowText, ButtonText and Text.
QPalette palette(const Element &element, const QPalette &base);

// Draws `view` by `sheet`: rows on the content colours (even rows apart), the selected
// row on the selection colours (inactive ones while unfocused), the header and the row
// indicator in theirs. Installs a delegate owned by the view.
void apply(QTableView *view, const Sheet &sheet);

// Gives `footer` (a widget under a grid) the sheet's footer look.
void applyFooter(QWidget *footer, const Sheet &sheet);

} // namespace GridStyles
