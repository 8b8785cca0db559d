// A renderer that shapes each text once and draws its glyphs from then on gives the pixels
// of QPainter::drawText, on its first page and on every later one.
#include "layoutfixture.h"

#include "reportengine/pagerenderer.h"
#include "reportengine/reportfonts.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Pixels per millimetre at 100 dpi: 100 / 25.4 ≈ 3.94, so blank() makes a 100 mm square
// qCeil(393.7) = 394 pixels on each side.
constexpr double kPxPerMm = 100 / 25.4;

// The rows mix accented letters, a "\r" inside one value and a string that appears twice, so the
// same texts come back on later pages, where a renderer reusing its shaped text could differ from
// drawText.
PageModelPtr sample()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s, u"V"_s}, {{u"Ação à vista"_s, u"1.234,50"_s}, {u"linha\rdupla"_s, u"-"_s},
                                       {u"WAVE Tá"_s, u"12"_s}, {u"Ação à vista"_s, u"99.999,99"_s}});
    f.report.detail()->setHeight(20);
    auto *left = LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    left->setFont(u"Arial"_s, 12, true);
    left->setHeight(12);
    auto *right = LayoutFixture::fieldText(f.report.detail(), u"V"_s, 40);
    right->setAlignment(TextAlignment::Right);
    right->setFont(u"Arial"_s, 8);
    return f.runner.generate();
}

QImage blank()
{
    // Both drawing paths start from this same white premultiplied image, so QCOMPARE can compare
    // them pixel for pixel.
    QImage image(qCeil(100 * kPxPerMm), qCeil(100 * kPxPerMm), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Every text line drawn with drawText at the place the page model gives it.
QImage drawnWithDrawText(const PageModel &m, int index)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PageData &page = m.page(index);
    for (const Primitive &p : page.items) {
        if (p.kind != Primitive::Text)
            continue;
        const TextStyle &st = m.textStyles().at(p.style);
        const FontDescription &f = m.fonts().at(st.font);
        // The expression reduces to pointSize * 100 / logicalDpiY: at 96 dpi a 12 pt font is asked
        // for at 12.5 pt, so its pixel size follows the 100 dpi page scale rather than the image's
        // own dpi.
        painter.setFont(ReportFonts::font(f.family, f.pointSize * kPxPerMm * 25.4 / image.logicalDpiY(), f.bold, f.italic));
        painter.setPen(QColor::fromRgba(st.color));
        // drawText takes a baseline point, while p.y is the top of the text's box, so the font's
        // ascent is added; each further line moves down by lineHeight.
        double baseline = p.y + f.ascent;
        // A text's lines sit one after another in page.lines, starting at index p.data; the line
        // flagged last ends the loop.
        for (quint32 i = p.data;; ++i) {
            const TextLine &l = page.lines.at(i);
            painter.drawText(QPointF((p.x + l.dx) * kPxPerMm, baseline * kPxPerMm), page.pool.mid(l.offset, l.length));
            if (l.last)
                break;
            baseline += f.lineHeight;
        }
    }
    return image;
}

// The same page with its lines and boxes left out, so only the texts are compared.
PageModel textsOnly(const PageModel &m)
{
    // The page model is copied, and every non-text primitive is dropped, because the drawText
    // reference draws texts only.
    PageModel out = m;
    for (int i = 0; i < out.pageCount(); ++i)
        out.pageForBuild(i).items.removeIf([](const Primitive &p) { return p.kind != Primitive::Text; });
    return out;
}
} // namespace

class TestPageRenderer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textsDrawAsDrawTextDraws();
    void aRendererGoingOnOverPagesDrawsEachAsAFreshOne();
};

void TestPageRenderer::textsDrawAsDrawTextDraws()
{
    const PageModel m = textsOnly(*sample());
    // At least two pages are needed so that a page drawn after shaping has already happened is
    // compared as well.
    QVERIFY(m.pageCount() >= 2);
    PageRenderer renderer(m, kPxPerMm);
    for (int page = 0; page < m.pageCount(); ++page) {
        QImage image = blank();
        QPainter painter(&image);
        // One renderer serves every page in turn, so later pages are drawn from whatever it kept
        // from earlier ones.
        renderer.render(painter, page);
        painter.end();
        QCOMPARE(image, drawnWithDrawText(m, page));
    }
}

void TestPageRenderer::aRendererGoingOnOverPagesDrawsEachAsAFreshOne()
{
    const PageModelPtr m = sample();
    PageRenderer renderer(*m, kPxPerMm);
    // A second round draws pages the renderer has already seen, so both first and repeated visits
    // are compared.
    for (int round = 0; round < 2; ++round) {
        for (int page = 0; page < m->pageCount(); ++page) {
            QImage goingOn = blank(), fresh = blank();
            QPainter a(&goingOn), b(&fresh);
            renderer.render(a, page);
            // The static overload is handed the model on each call and serves as the fresh
            // reference for the same page.
            PageRenderer::render(b, *m, page, kPxPerMm);
            a.end();
            b.end();
            QCOMPARE(goingOn, fresh);
        }
    }
}

QTEST_MAIN(TestPageRenderer)
#include "tst_pagerenderer.moc"
