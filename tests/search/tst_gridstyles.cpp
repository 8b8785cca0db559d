// The shared grid style sheets: their colours and fonts as stored, and what a table view
// drawn with one shows: even rows, the selected row with and without focus, the header.
#include "search/gridstyledelegate.h"
#include "search/gridstyles.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using GridStyles::Element;
using GridStyles::Sheet;

namespace {

// Looks up an element of the sheet by its member name, so data rows can name elements as strings.
// A name not in the table yields a default-constructed element instead of failing, so a misspelt
// row shows up as a colour or font mismatch.
const Element &element(const Sheet &sheet, const QString &name)
{
    // Static, so the reference returned for an unknown name stays valid after the function
    // returns.
    static const Element none;
    // The hash holds pointers into the caller's sheet, so the returned reference lives as long as
    // that sheet, not as long as this local hash.
    const QHash<QString, const Element *> byName{
        {u"Content"_s, &sheet.Content},       {u"ContentEven"_s, &sheet.ContentEven},
        {u"ContentOdd"_s, &sheet.ContentOdd}, {u"Inactive"_s, &sheet.Inactive},
        {u"Selection"_s, &sheet.Selection},   {u"Footer"_s, &sheet.Footer},
        {u"Group"_s, &sheet.Group},           {u"GroupByBox"_s, &sheet.GroupByBox},
        {u"Header"_s, &sheet.Header},         {u"Indicator"_s, &sheet.Indicator},
        {u"Preview"_s, &sheet.Preview}};
    // value() is only dereferenced after contains() succeeds, because a missing key would give a
    // null pointer.
    return byName.contains(name) ? *byName.value(name) : none;
}

} // namespace

class TstGridStyles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a stored colour number with the RGB colour that GridStyles::fromBgr must turn
    // it into. The last two rows are numbers this file does not tie to any sheet element.
    void storedColourNumbers_data()
    {
        QTest::addColumn<uint>("bgr");
        QTest::addColumn<QColor>("rgb");
        QTest::addRow("ContentEven") << 15593713u << QColor(241, 240, 237);
        QTest::addRow("Selection") << 6956042u << QColor(10, 36, 106);
        QTest::addRow("Footer") << 13160660u << QColor(212, 208, 200);
        QTest::addRow("GroupByBox") << 10841658u << QColor(58, 110, 165);
        QTest::addRow("Header") << 12377822u << QColor(222, 222, 188);
        QTest::addRow("lookup even rows") << 15529204u << QColor(244, 244, 236);
        QTest::addRow("lookup selected row") << 10407887u << QColor(207, 207, 158);
    }

    void storedColourNumbers()
    {
        QFETCH(uint, bgr);
        QFETCH(QColor, rgb);
        QCOMPARE(GridStyles::fromBgr(bgr), rgb);
    }

    // Both sheets are expected to agree in every element listed, so each element gets one row per
    // sheet, tagged like "Default2 Header".
    void sheetElements_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor white(Qt::white), black(Qt::black), navy(10, 36, 106), silver(212, 208, 200);
        for (const QString &sheet : {u"Default"_s, u"Default2"_s}) {
            auto row = [&](const QString &name, const QColor &bg, const QColor &fg) {
                QTest::addRow("%s %s", qPrintable(sheet), qPrintable(name)) << sheet << name << bg << fg;
            };
            row(u"Content"_s, white, black);
            row(u"ContentEven"_s, QColor(241, 240, 237), black);
            row(u"ContentOdd"_s, white, black);
            row(u"Inactive"_s, navy, white);
            row(u"Selection"_s, navy, white);
            row(u"Footer"_s, silver, black);
            row(u"Group"_s, QColor(128, 128, 128), silver);
            row(u"GroupByBox"_s, QColor(58, 110, 165), white);
            // The header's expected text colour is an invalid, default-constructed QColor, so the
            // test requires that colour to be left unset.
            row(u"Header"_s, QColor(222, 222, 188), QColor());
            row(u"Indicator"_s, silver, black);
            row(u"Preview"_s, white, navy);
        }
    }

    void sheetElements()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, name);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        const GridStyles::Repository &repo = GridStyles::Main_StyleRepository();
        // Any sheet name other than "Default" selects Default2; the data rows use only these two.
        const Sheet &s = sheet == u"Default" ? repo.Default : repo.Default2;
        QCOMPARE(s.name, sheet);
        QCOMPARE(s.caption, u"Windows Standard"_s);
        const Element &e = element(s, name);
        QCOMPARE(e.background, background);
        QCOMPARE(e.text, text);
        // All eleven listed elements of both sheets must share one font: Verdana at 11 pixels,
        // neither bold nor italic.
        QCOMPARE(e.font.family(), u"Verdana"_s);
        QCOMPARE(e.font.pixelSize(), 11);
        QVERIFY(!e.font.bold());
        QVERIFY(!e.font.italic());
    }

    // Default has no band header; Default2 has one, on Tahoma 13 px rather than the Verdana the
    // other elements use.
    void bandHeaderOnlyInDefault2()
    {
        const GridStyles::Repository &repo = GridStyles::Main_StyleRepository();
        QVERIFY(!repo.Default.BandHeader.has_value());
        QVERIFY(repo.Default2.BandHeader.has_value());
        const Element &band = *repo.Default2.BandHeader;
        QCOMPARE(band.background, QColor(212, 208, 200));
        QCOMPARE(band.text, QColor(Qt::black));
        QCOMPARE(band.font.family(), u"Tahoma"_s);
        QCOMPARE(band.font.pixelSize(), 13);
        QVERIFY(!band.font.bold());
    }

    void imageListsAreEmpty48x70()
    {
        for (const GridStyles::ImageList *list : {&GridStyles::ImageListPneus(), &GridStyles::ImageListVeiculos()}) {
            QCOMPARE(list->size, QSize(48, 70));
            QVERIFY(list->transparent);
            QVERIFY(list->images.isEmpty());
        }
        // The two lists are compared by address, so they must be separate objects even though both
        // are empty and equal in size.
        QVERIFY(&GridStyles::ImageListPneus() != &GridStyles::ImageListVeiculos());
    }

    // What the view draws: the first row white, the second on the even colour, the
    // selected row on the selection colour, focused or not, and the header's colour.
    void appliedViewDrawsTheSheet()
    {
        // Works on a copy, so changing Inactive does not alter the repository that other tests
        // read.
        Sheet sheet = GridStyles::Main_StyleRepository().Default;
        sheet.Inactive.background = QColor(0, 128, 0);  // tells the unfocused selection apart
        // Every cell gets an empty item, so all four rows exist and have a background to draw.
        QStandardItemModel model(4, 2);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                model.setItem(r, c, new QStandardItem(QString()));
        QWidget window;
        QTableView view(&window);
        // This line edit later takes focus away from the view, so the selected row is drawn as
        // unfocused.
        QLineEdit other(&window);
        other.move(0, 250);
        view.resize(240, 200);
        view.setModel(&model);
        view.setShowGrid(false);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        GridStyles::apply(&view, sheet);
        QVERIFY(qobject_cast<GridStyleDelegate *>(view.itemDelegate()));
        window.show();
        QApplication::setActiveWindow(&window);
        // Unless the window is active, the view never gets focus, and the focused selection colour
        // could not be checked.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view.setFocus();
        view.setCurrentIndex(model.index(2, 0));
        view.selectRow(2);

        // Grabs the viewport again on each call, so the colour reflects the latest repaint. It
        // samples 20 px right of the centre of the row's second cell.
        auto colourAt = [&view](int row) {
            const QImage image = view.viewport()->grab().toImage();
            const QRect cell = view.visualRect(view.model()->index(row, 1));
            return image.pixelColor(cell.center().x() + 20, cell.center().y());
        };
        // Row 0 uses the ContentOdd (white) element and row 1 the even colour, matching the
        // delegate's mapping tested below. Row 3 is even again.
        QCOMPARE(colourAt(0), QColor(Qt::white));
        QCOMPARE(colourAt(1), QColor(241, 240, 237));
        QCOMPARE(colourAt(2), QColor(10, 36, 106));
        QCOMPARE(colourAt(3), QColor(241, 240, 237));
        other.setFocus();
        // QTRY_COMPARE retries because the repaint after the focus change does not happen at once.
        QTRY_COMPARE(colourAt(2), QColor(0, 128, 0));

        const QImage header = view.horizontalHeader()->grab().toImage();
        // Samples the header face a quarter of the way across, half way down.
        const QColor headerColour = header.pixelColor(header.width() / 4, header.height() / 2);
        // The platform style may shade a header face; it stays near the sheet's colour.
        QVERIFY2(qAbs(headerColour.red() - 222) < 24 && qAbs(headerColour.green() - 222) < 24
                     && qAbs(headerColour.blue() - 188) < 24,
                 qPrintable(headerColour.name()));
    }

    // Checks the delegate's choice of element directly. It compares addresses, so elementFor must
    // return references into the delegate's own copy of the sheet.
    void selectedRowFontComesFromTheSheet()
    {
        Sheet sheet = GridStyles::Main_StyleRepository().Default;
        sheet.Selection.font.setBold(true);
        GridStyleDelegate delegate(sheet);
        QCOMPARE(&delegate.elementFor(0, false, true), &delegate.sheet().ContentOdd);
        QCOMPARE(&delegate.elementFor(1, false, true), &delegate.sheet().ContentEven);
        // With the second flag set, the third flag chooses Selection when true and Inactive when
        // false.
        QCOMPARE(&delegate.elementFor(1, true, true), &delegate.sheet().Selection);
        QCOMPARE(&delegate.elementFor(1, true, false), &delegate.sheet().Inactive);
        // Row 4 is even, but being selected it takes Selection's font, which was made bold above.
        QVERIFY(delegate.elementFor(4, true, true).font.bold());
    }
};

// QTEST_MAIN creates the QApplication that the widget and window tests need.
QTEST_MAIN(TstGridStyles)
#include "tst_gridstyles.moc"
