// Line segments that continue each other become one line while a page is built, and the
// page draws pixel for pixel as it did with the segments.
#include "reportengine/pagebuilder.h"
#include "reportengine/pagerenderer.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// One thing drawn on the page; a line runs from the box's top-left to its bottom-right.
struct Shape
{
    // For Line, the box's top-left and bottom-right corners are the start and end points. A QRectF
    // built from two points keeps them as given, so a line running upwards has a negative height.
    enum Kind { Line, Box, Text } kind;
    QRectF box;
    double weight = 0.75;
    // A line's colour, or a box's fill colour.
    QColor color = Qt::black;
    QString text = {};
    // Used only for Text.
    int alignment = Primitive::AlignLeft;
};

Shape line(double x1, double y1, double x2, double y2, double weight = 0.75, QColor color = Qt::black)
{
    // Text and alignment keep their defaults here.
    return {Shape::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)), weight, color};
}

Shape box(double x, double y, double w, double h)
{
    // An opaque white box with a black outline; anything drawn before it underneath is hidden.
    return {Shape::Box, QRectF(x, y, w, h), 0.75, Qt::white};
}

Shape text(double x, double y, double w, const QString &content, int alignment = Primitive::AlignLeft)
{
    // Text boxes are 4 mm high; weight and colour are not used for text.
    return {Shape::Text, QRectF(x, y, w, 4), 0, Qt::black, content, alignment};
}

// Builds one 40 x 20 mm page with the shapes in the given order. The merge flag is the only
// difference between the two models a row compares. newPage must come before the first add, and
// finish after the last.
std::shared_ptr<PageModel> build(const QList<Shape> &shapes, bool merge)
{
    auto model = std::make_shared<PageModel>();
    model->setPageSize(QSizeF(40, 20));
    PageBuilder builder(model);
    builder.setMergesLines(merge);
    builder.newPage();
    for (const Shape &s : shapes) {
        switch (s.kind) {
        case Shape::Line:
            builder.addLine(s.box.topLeft(), s.box.bottomRight(), s.color, s.weight);
            break;
        case Shape::Box:
            builder.addRect(s.box, Qt::black, s.weight, s.color, true);
            break;
        case Shape::Text: {
            PageBuilder::TextFormat format;
            format.font.family = u"Arial"_s;
            format.font.pointSize = 8;
            format.alignment = s.alignment;
            builder.addText(format, s.box, s.text);
            break;
        }
        }
    }
    builder.finish();
    return model;
}

// Keeps only line primitives, in drawing order.
QList<Primitive> linesOf(const PageModel &m)
{
    QList<Primitive> out;
    for (const Primitive &p : m.page(0).items)
        if (p.kind == Primitive::Line)
            out << p;
    return out;
}

QImage render(const PageModel &m, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    // The size is rounded up to whole pixels: at 100 dpi, 40 x 3.937 = 157.5 gives 158 px by 79
    // px; at 300 dpi it gives 473 px by 237 px.
    QImage image(qCeil(40 * pxPerMm), qCeil(20 * pxPerMm), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageRenderer::render(painter, m, 0, pxPerMm);
    return image;
}

// Assumes both images have the same size, which two renders at one dpi give.
int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}
} // namespace

// Registers QList<Shape> so it can serve as a test data column.
Q_DECLARE_METATYPE(QList<Shape>)

class TestLineMerging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void segmentsJoinOnlyWhereTheyDrawTheSame_data();
    void segmentsJoinOnlyWhereTheyDrawTheSame();
    void eachPageStartsAfresh();
};

void TestLineMerging::segmentsJoinOnlyWhereTheyDrawTheSame_data()
{
    QTest::addColumn<QList<Shape>>("shapes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("firstLength");  // of the first line, mm; 0: not checked
    // Overlapping segments were drawn twice, which darkened the anti-aliased edges of the
    // overlap; joined, they are drawn once. Everything else draws pixel for pixel alike.
    QTest::addColumn<bool>("samePixels");

    QTest::addRow("rows touching") << QList{line(10, 0.3, 10, 4.533), line(10, 4.533, 10, 8.766), line(10, 8.766, 10, 13)}
                                   << 1 << 12.7 << true;
    QTest::addRow("overlapping") << QList{line(10, 0, 10, 6), line(10, 4, 10, 9)} << 1 << 9.0 << false;
    QTest::addRow("contained") << QList{line(10, 0, 10, 9), line(10, 2, 10, 5)} << 1 << 9.0 << false;
    QTest::addRow("horizontal") << QList{line(1, 10, 5, 10), line(5, 10, 9, 10)} << 1 << 8.0 << true;
    // A 0.5 mm gap keeps the segments apart.
    QTest::addRow("a gap") << QList{line(10, 0, 10, 5), line(10, 5.5, 10, 9)} << 2 << 5.0 << true;
    // Even a 0.01 mm shift in x prevents the join.
    QTest::addRow("another x") << QList{line(10, 0, 10, 5), line(10.01, 5, 10.01, 9)} << 2 << 5.0 << true;
    QTest::addRow("another weight") << QList{line(10, 0, 10, 5), line(10, 5, 10, 9, 1.5)} << 2 << 5.0 << true;
    QTest::addRow("another colour") << QList{line(10, 0, 10, 5), line(10, 5, 10, 9, 0.75, Qt::red)} << 2 << 5.0
                                    << true;
    // Only a segment that starts where the previous one ends continues it. Here the second segment
    // ends where the first starts, so both stay, and the first is 4 mm long.
    QTest::addRow("running upwards") << QList{line(10, 5, 10, 9), line(10, 0, 10, 5)} << 2 << 4.0 << true;
    // Slanted segments stay apart; a length of 0 leaves the length unchecked.
    QTest::addRow("slanted") << QList{line(10, 0, 12, 5), line(12, 5, 14, 10)} << 2 << 0.0 << true;
    // A joined line would be drawn at the first segment's place, below a box drawn later.
    // Separately, the second segment lies on top of that box, so the join must be refused.
    QTest::addRow("box over the joint in between") << QList{line(10, 0, 10, 5), box(9, 4, 2, 2), line(10, 5, 10, 9)}
                                                   << 2 << 5.0 << true;
    QTest::addRow("box over the continuation in between")
        << QList{line(10, 0, 10, 5), box(9, 7, 2, 1), line(10, 5, 10, 9)} << 2 << 5.0 << true;
    // The box covers only the first segment, which lies beneath it either way, so joining changes
    // nothing.
    QTest::addRow("box over the first part only") << QList{line(10, 0, 10, 5), box(9, 1, 2, 1), line(10, 5, 10, 9)}
                                                  << 1 << 9.0 << true;
    QTest::addRow("box beside") << QList{line(10, 0, 10, 5), box(20, 4, 2, 2), line(10, 5, 10, 9)} << 1 << 9.0
                                << true;
    // The rule crosses only the first segment, which is drawn before it in both builds, so the
    // vertical still joins to 9 mm.
    QTest::addRow("rule across the row above")
        << QList{line(10, 0, 10, 5), line(0, 0.4, 30, 0.4), line(10, 5, 10, 9)} << 2 << 9.0 << true;
    // The rule crosses the continuation, so the join is refused: 3 lines.
    QTest::addRow("rule across the continuation")
        << QList{line(10, 0, 10, 5), line(0, 7, 30, 7), line(10, 5, 10, 9)} << 3 << 5.0 << true;
    QTest::addRow("text across the continuation")
        << QList{line(10, 0, 10, 5), text(9, 5.5, 20, u"WWWWW"_s), line(10, 5, 10, 9)} << 2 << 5.0 << true;
    // The right-aligned "1" ends near x = 34 mm, clear of x = 10. The join therefore depends on
    // the glyphs' extent, not on the text box.
    QTest::addRow("text whose box but not glyphs cross")
        << QList{line(10, 0, 10, 5), text(9, 5.5, 25, u"1"_s, Primitive::AlignRight), line(10, 5, 10, 9)} << 1 << 9.0
        << true;
    // A joined segment is drawn before the rules begun after its line: a red rule begun
    // earlier may then not be continued across it, or it would cover the segment.
    QTest::addRow("joined segment across an earlier rule's continuation")
        << QList{line(5, 7, 10, 7, 0.75, Qt::red), line(12, 0, 12, 5), line(12, 5, 12, 9), line(10, 7, 20, 7, 0.75, Qt::red)}
        << 3 << 5.0 << true;
    // The rule's continuation runs from 30 to 38 mm, clear of x = 10, so the rule joins to 20–38
    // mm, 18 mm long, and comes first.
    QTest::addRow("earlier rule continued clear of a joined segment")
        << QList{line(20, 2, 30, 2), line(10, 0, 10, 5), line(10, 5, 10, 9), line(30, 2, 38, 2)} << 2 << 18.0 << true;
}

void TestLineMerging::segmentsJoinOnlyWhereTheyDrawTheSame()
{
    QFETCH(QList<Shape>, shapes);
    QFETCH(int, lines);
    QFETCH(double, firstLength);
    QFETCH(bool, samePixels);
    const auto merged = build(shapes, true);
    const auto separate = build(shapes, false);
    const QList<Primitive> drawn = linesOf(*merged);
    // Only the merged model's line count is checked.
    QCOMPARE(drawn.size(), lines);
    if (firstLength > 0)
        QCOMPARE(qRound(std::hypot(drawn.first().w, drawn.first().h) * 1000), qRound(firstLength * 1000));
    // Compared at two resolutions, since anti-aliasing can differ at one and not the other.
    if (samePixels)
        for (const double dpi : {100.0, 300.0})
            QCOMPARE(differingPixels(render(*merged, dpi), render(*separate, dpi)), 0);
}

// The second page's segment continues the first page's line exactly, yet it stays its own item on
// page two with y 5. This shows nothing from the first page carries over newPage.
void TestLineMerging::eachPageStartsAfresh()
{
    auto model = std::make_shared<PageModel>();
    model->setPageSize(QSizeF(40, 20));
    PageBuilder builder(model);
    builder.newPage();
    builder.addLine({10, 0}, {10, 5}, Qt::black, 0.75);
    builder.newPage();
    builder.addLine({10, 5}, {10, 9}, Qt::black, 0.75);
    builder.finish();
    QCOMPARE(model->page(0).items.size(), 1);
    QCOMPARE(model->page(0).items.first().h, 5.0f);
    QCOMPARE(model->page(1).items.size(), 1);
    QCOMPARE(model->page(1).items.first().y, 5.0f);
}

QTEST_MAIN(TestLineMerging)
#include "tst_linemerging.moc"
