// The R213 layout and its band handlers over rows held in memory: page title, one product
// per page group, type-text suppression with the separator moves, footer, a product on
// two orders, a table that runs over a page, and the empty report.
#include "common/formatsettings.h"
#include "reportengine/memorypipeline.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/report.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportlayout.h"
#include "reportengine/reportrunner.h"
#include "reportengine/textmeasurer.h"
#include "reports/preshipmentreport.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QStringList RowFields = {u"AGRUPAMENTO"_s, u"ESTABELECIMENTO"_s, u"LOCALIZACAO"_s, u"SIF"_s,
                               u"SEQUENCIAL_PEDIDO"_s, u"SEQUENCIAL_PRODUTO"_s, u"CODIGO_PRODUTO"_s,
                               u"DESCRICAO_PRODUTO"_s, u"ESPECIE_VOLUME"_s, u"DESCRICAO_DESTINO"_s,
                               u"QUANTIDADE_CAIXA"_s, u"QUANTIDADE_CAIXA_TOTAL"_s, u"PESO"_s, u"PESO_TOTAL"_s,
                               u"TITULO_RELATORIO"_s, u"USUARIO"_s};
const QStringList RecordFields = {u"TIPO_RELATORIO"_s, u"DESCRICAO_TIPO"_s, u"REVISAO_REGISTRO"_s,
                                  u"CODIGO_RASTREABILIDADE"_s, u"DATA_PRODUCAO"_s, u"VOLUMES"_s,
                                  u"PESO_LIQUIDO"_s, u"HABILITADO"_s, u"NAO_HABILITADO"_s};

const QString Title = u"RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA "_s;
constexpr double Margin = 6.35;

QString typeText(int type)
{
    static const QHash<int, QString> texts = {
        {1, u"Escala Abate"_s}, {2, u"Calha de Sangria"_s}, {3, u"Síntese do Abate"_s},
        {4, u"Verificação de PH\rPSO/PHS"_s}, {5, u"Síntese de Desossa\r(Produção)"_s},
        {6, u"Conferência de \rExpedição"_s}, {7, u"Estoque de Produção"_s}};
    return texts.value(type);
}

// One report row: product `product` on order `order`, with the product's totals.
QVariantList row(int product, int order, int boxes = 10, int totalBoxes = 1234)
{
    return {product, u"FRIGORIFICO MODELO LTDA"_s, u"BARRETOS-SP"_s, u"SIF 1234"_s, order, product,
            product * 100, u"PRODUTO %1"_s.arg(product), u"CX"_s, u"CHINA"_s, boxes, totalBoxes, 250.5,
            12345.678, u"CHINA"_s, u"OPERADOR"_s};
}

// One traceability record of `type` whose code names the product it belongs to.
QVariantList record(int type, const QString &code)
{
    return {type, typeText(type), QDateTime(QDate(2024, 3, 9), QTime()), code, u"10/03/24"_s, u"12"_s,
            u"1.234,500"_s, u"-"_s, u"-"_s};
}

struct Fixture
{
    MemoryPipeline rows{RowFields, {}};
    MemoryPipeline records{RecordFields, {}};
    QHash<int, QList<QVariantList>> recordsByProduct;
    QList<int> reopened;
    PreShipmentReport report{&rows, &records, [this](double product) {
                                    reopened << int(product);
                                    records.setRows(recordsByProduct.value(int(product)));
                                }};

    Fixture() { report.ppRelatorio()->setPrintDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8))); }

    PageModelPtr run(const QList<QVariantList> &reportRows)
    {
        rows.setRows(reportRows);
        report.handlers()->oldTipo.clear();
        return report.runner()->generate();
    }
};

QStringList textsOn(const PageModel &m, int page)
{
    QStringList out;
    for (const PageText &t : m.texts(page))
        out << t.text;
    return out;
}

QList<PageText> textsEqual(const PageModel &m, int page, const QString &text)
{
    QList<PageText> out;
    for (const PageText &t : m.texts(page))
        if (t.text == text)
            out << t;
    return out;
}

// Horizontal lines of a page that start at or after `top`, as (x, width), top to bottom.
QList<QPair<double, double>> horizontalLines(const PageModel &m, int page, double top, double maxTop)
{
    QList<QPair<double, double>> out;
    for (const Primitive &p : m.page(page).items)
        if (p.kind == Primitive::Line && qAbs(p.h) < 1e-4 && p.y >= top && p.y <= maxTop)
            out << qMakePair(double(p.x), double(p.w));
    return out;
}

} // namespace

class TestPreShipmentLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FormatSettings::current() = FormatSettings::brazilian(); }

    void pageIsLandscapeA4WithTheHeading()
    {
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"A"_s)};
        const PageModelPtr pages = f.run({row(7, 100)});
        QCOMPARE(pages->pageCount(), 1);
        QCOMPARE(pages->pageSize(), QSizeF(297, 210));
        const QStringList texts = textsOn(*pages, 0);
        QVERIFY(texts.contains(Title + u"CHINA"_s));
        QVERIFY(texts.contains(u"FRIGORIFICO MODELO LTDA"_s));
        QVERIFY(texts.contains(u"BARRETOS-SP"_s));
        QVERIFY(texts.contains(u"SIF 1234"_s));
        // Product line, totals in their formats, the order and the ten column headings.
        for (const QString &t : {u"Produto: "_s, u"700"_s, u"PRODUTO 7"_s, u"Volume: "_s, u"1.234"_s, u"Peso:"_s,
                                 u"12.345,678"_s, u"Pedido:"_s, u"100"_s, u"Registros Analisados"_s,
                                 u"Revisão do\nRegistro"_s, u"No. Código de\nRastreabilidade"_s,
                                 u"Animais / Meias\nCarcaças\nDesclassificadas"_s,
                                 u"Animais / Meias\nCarcaças\nHabilitadas"_s, u"Data de\nProdução"_s,
                                 u"No. de\nVolumes"_s, u"Peso Líquido"_s, u"Resultado\nConferência"_s,
                                 u"Rubrica Resp.\nRevisão"_s})
            QVERIFY2(texts.contains(t), qPrintable(t));
        // The record's columns: review date in its format, texts as they come.
        for (const QString &t : {u"Escala Abate"_s, u"09/03/2024"_s, u"A"_s, u"10/03/24"_s, u"12"_s, u"1.234,500"_s})
            QVERIFY2(texts.contains(t), qPrintable(t));
        const PageText title = textsEqual(*pages, 0, Title + u"CHINA"_s).value(0);
        QVERIFY(qAbs(title.box.x() - (Margin + 0.508)) < 1e-3);
        QVERIFY(qAbs(title.box.y() - (Margin + 18.528)) < 1e-3);
    }

    void eachProductStartsItsOwnPageGroup()
    {
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"CODE-7"_s)};
        f.recordsByProduct[8] = {record(1, u"CODE-8"_s)};
        QList<QVariantList> rows = {row(7, 100), row(8, 101)};
        rows[1][14] = u"RÚSSIA"_s;  // the title follows the row at the top of each page
        const PageModelPtr pages = f.run(rows);
        QCOMPARE(pages->pageCount(), 2);
        QCOMPARE(f.reopened, (QList<int>{7, 8}));
        const QStringList first = textsOn(*pages, 0), second = textsOn(*pages, 1);
        QVERIFY(first.contains(u"PRODUTO 7"_s) && !first.contains(u"PRODUTO 8"_s));
        QVERIFY(first.contains(u"CODE-7"_s) && !first.contains(u"CODE-8"_s));
        QVERIFY(second.contains(u"PRODUTO 8"_s) && second.contains(u"CODE-8"_s) && second.contains(u"101"_s));
        QVERIFY(second.contains(Title + u"RÚSSIA"_s));
    }

    void repeatedTypeTextIsHiddenAndTheSeparatorSkipsTheTypeColumn()
    {
        Fixture f;
        const QList<int> types = {1, 1, 2, 5, 5, 5};
        for (int i = 0; i < types.size(); ++i)
            f.recordsByProduct[7] << record(types.at(i), u"R%1"_s.arg(i));
        const PageModelPtr pages = f.run({row(7, 100)});
        QCOMPARE(pages->pageCount(), 1);

        // Type texts: on rows one, three and four only.
        QCOMPARE(textsEqual(*pages, 0, u"Escala Abate"_s).size(), 1);
        QCOMPARE(textsEqual(*pages, 0, u"Calha de Sangria"_s).size(), 1);
        const QList<PageText> desossa = textsEqual(*pages, 0, u"Síntese de Desossa\n(Produção)"_s);
        QCOMPARE(desossa.size(), 1);
        const double rowTop = Margin + 24.871 + 29.369;  // below page header and group header
        QVERIFY(qAbs(desossa.first().box.y() - (rowTop + 3 * 4.233 + 0.508)) < 1e-3);

        // Separators: full width above rows one, three, four; short above two, five, six.
        const QList<QPair<double, double>> lines = horizontalLines(*pages, 0, rowTop, rowTop + 6 * 4.233);
        QCOMPARE(lines.size(), 6);
        const QList<bool> full = {true, false, true, true, false, false};
        for (int i = 0; i < 6; ++i) {
            const double x = full.at(i) ? Margin : Margin + 58.08;
            const double w = full.at(i) ? 11.1429 * 25.4 : 8.8496 * 25.4;
            QVERIFY2(qAbs(lines.at(i).first - x) < 1e-3, qPrintable(u"row %1 starts at %2"_s.arg(i + 1).arg(lines.at(i).first)));
            QVERIFY2(qAbs(lines.at(i).second - w) < 1e-3, qPrintable(u"row %1 is %2 wide"_s.arg(i + 1).arg(lines.at(i).second)));
        }
    }

    void suppressionComparesWithThePreviousRowAcrossProducts()
    {
        // The last row of one product and the first of the next share a type: the text
        // is hidden there too, as the comparison never restarts within a run.
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"A"_s)};
        f.recordsByProduct[8] = {record(1, u"B"_s), record(5, u"C"_s)};
        const PageModelPtr pages = f.run({row(7, 100), row(8, 100)});
        QCOMPARE(pages->pageCount(), 2);
        QCOMPARE(textsEqual(*pages, 0, u"Escala Abate"_s).size(), 1);
        QCOMPARE(textsEqual(*pages, 1, u"Escala Abate"_s).size(), 0);
        // The table's last row: its second line would fall below the table, so it is cut.
        QCOMPARE(textsEqual(*pages, 1, u"Síntese de Desossa"_s).size(), 1);
    }

    void twoLineTypeTextIsCutOnlyWhereTheNextRowStartsAnotherType_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("cut");
        QTest::addRow("next row continues the type") << QList<int>{4, 4} << false;
        QTest::addRow("next row starts another type") << QList<int>{4, 5} << true;
    }

    void twoLineTypeTextIsCutOnlyWhereTheNextRowStartsAnotherType()
    {
        // The cut drops the second line rather than painting over it, so the page's
        // text holds only what it shows.
        QFETCH(QList<int>, types);
        QFETCH(bool, cut);
        Fixture f;
        for (int type : types)
            f.recordsByProduct[7] << record(type, u"R"_s);
        const PageModelPtr pages = f.run({row(7, 100)});
        QCOMPARE(textsEqual(*pages, 0, u"Verificação de PH\nPSO/PHS"_s).size(), cut ? 0 : 1);
        QCOMPARE(textsEqual(*pages, 0, u"Verificação de PH"_s).size(), cut ? 1 : 0);
    }

    void twoLineTypeTextOnAPagesLastRowStaysInsideTheTable()
    {
        // Find how many rows one page holds, then start a two-line type on the last one.
        Fixture f;
        for (int i = 0; i < 120; ++i)
            f.recordsByProduct[7] << record(1, u"K%1"_s.arg(i));
        PageModelPtr pages = f.run({row(7, 100)});
        QVERIFY(pages->pageCount() > 1);
        int rowsOnFirstPage = 0;
        for (int i = 0; i < 120; ++i)
            rowsOnFirstPage += textsEqual(*pages, 0, u"K%1"_s.arg(i)).size();

        Fixture g;
        for (int i = 0; i + 1 < rowsOnFirstPage; ++i)
            g.recordsByProduct[7] << record(1, u"K%1"_s.arg(i));
        g.recordsByProduct[7] << record(4, u"S1"_s) << record(4, u"S2"_s);
        pages = g.run({row(7, 100)});
        QCOMPARE(pages->pageCount(), 2);
        const QList<PageText> typeTexts = textsEqual(*pages, 0, u"Verificação de PH"_s);
        QCOMPARE(typeTexts.size(), 1);
        QCOMPARE(textsEqual(*pages, 0, u"Verificação de PH\nPSO/PHS"_s).size(), 0);
        // Nothing of it reaches below the page's last row.
        const PageText lastCode = textsEqual(*pages, 0, u"S1"_s).value(0);
        QVERIFY(!lastCode.text.isEmpty());
        QVERIFY(typeTexts.first().box.bottom() <= lastCode.box.top() + 4.233 + 1e-3);
    }

    void footerShowsMakerUserPrintTimeAndPageCount()
    {
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"A"_s)};
        f.recordsByProduct[8] = {record(1, u"B"_s)};
        const PageModelPtr pages = f.run({row(7, 100), row(8, 100)});
        QCOMPARE(pages->pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            const QStringList texts = textsOn(*pages, page);
            QVERIFY(texts.contains(u"DORVELTA Software"_s));
            QVERIFY(texts.contains(u"Usuário:"_s));
            QVERIFY2(texts.contains(u"OPERADOR"_s), "the user shows on every page, the last one included");
            QVERIFY(texts.contains(u"Emissão:"_s));
            QVERIFY(texts.contains(u"06/05/2024 07:08"_s));
            QVERIFY(texts.contains(u"Página %1 de 2"_s.arg(page + 1)));
        }
        // The page text, right-aligned at the table's edge, starts clear of the print time.
        const PageText pageText = textsEqual(*pages, 0, u"Página 1 de 2"_s).value(0);
        const PageText printed = textsEqual(*pages, 0, u"06/05/2024 07:08"_s).value(0);
        const PageData &page = pages->page(0);
        const double pageTextStart = pageText.box.x() + page.lines.at(page.items.at(pageText.item).data).dx;
        QVERIFY(pageTextStart > printed.box.right());
        QVERIFY(qAbs(pageText.box.right() - (Margin + 271.257 + 11.113)) < 1e-3);

        const PageText maker = textsEqual(*pages, 0, u"DORVELTA Software"_s).value(0);
        QVERIFY(qAbs(maker.box.x() - Margin) < 1e-3);
        QVERIFY(qAbs(maker.box.y() - (210 - Margin - 4.498 + 0.794)) < 1e-3);
    }

    void footerTextsNeverOverlapAtAnyPageCount_data()
    {
        QTest::addColumn<int>("count");
        for (int count : {9, 99, 107, 1746, 123456})
            QTest::addRow("%d pages", count) << count;
    }

    void footerTextsNeverOverlapAtAnyPageCount()
    {
        // The widest page text is the last page's; its left edge must clear the print
        // time, which keeps its designed place while that text fits its box.
        QFETCH(int, count);
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"A"_s)};
        f.report.runner()->setLayoutOptions({.pageCountOverride = count});
        const PageModelPtr pages = f.run({row(7, 100)});
        const QString first = u"Página 1 de %1"_s.arg(count);
        const PageText pageText = textsEqual(*pages, 0, first).value(0);
        const PageText printed = textsEqual(*pages, 0, u"06/05/2024 07:08"_s).value(0);
        const PageText caption = textsEqual(*pages, 0, u"Emissão:"_s).value(0);
        QVERIFY(!pageText.text.isEmpty() && !printed.text.isEmpty() && !caption.text.isEmpty());

        const FontDescription &font = pages->fonts().at(pages->textStyles().at(pages->page(0).items.at(pageText.item).style).font);
        TextMeasurer measurer;
        const double widest = measurer.width(font, u"Página %1 de %1"_s.arg(count));
        const double printedWidth = measurer.width(font, printed.text);
        const double boxRight = Margin + 271.257 + 11.113;
        QVERIFY(qAbs(pageText.box.right() - boxRight) < 1e-3);
        const double overflow = std::max(0.0, widest - 11.113);
        QVERIFY(qAbs(printed.box.x() - (Margin + 244.74 - overflow)) < 1e-3);
        QVERIFY(qAbs(caption.box.x() - (Margin + 231.781 - overflow)) < 1e-3);
        QVERIFY2(printed.box.x() + printedWidth < boxRight - widest, "the print time ends before the page text");
        QVERIFY(caption.box.right() <= printed.box.x() + 1e-3);
    }

    // While a long report is laid out for the screen, its finished pages show "Página n
    // de ?": the print time and its caption keep clear of it, then of the final text.
    void footerTextsNeverOverlapBeforeTheCountIsKnown()
    {
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"A"_s)};
        f.recordsByProduct[8] = {record(1, u"B"_s)};
        f.rows.setRows({row(7, 100), row(8, 101)});
        ReportLayout layout(*f.report.ppRelatorio());
        layout.setProvisionalCounts(true);
        const PageModelPtr pages = layout.start();
        QVERIFY(!layout.layOut(1));
        const auto keptApart = [&](const QString &pageText) {
            const PageText page = textsEqual(*pages, 0, pageText).value(0);
            const PageText printed = textsEqual(*pages, 0, u"06/05/2024 07:08"_s).value(0);
            const PageText caption = textsEqual(*pages, 0, u"Emissão:"_s).value(0);
            if (page.text.isEmpty() || printed.text.isEmpty() || caption.text.isEmpty())
                return false;
            const FontDescription &font = pages->fonts().at(page.font);
            TextMeasurer measurer;
            return printed.box.x() + measurer.width(font, printed.text) < page.box.right() - measurer.width(font, page.text)
                   && caption.box.x() + measurer.width(font, caption.text) <= printed.box.x();
        };
        QVERIFY(keptApart(u"Página 1 de ?"_s));
        QVERIFY(layout.layOut(std::numeric_limits<int>::max()));
        QVERIFY(keptApart(u"Página 1 de 2"_s));
    }

    void productOnTwoOrdersPrintsTwoTablesUnderTheFirstOrder()
    {
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"A"_s), record(5, u"B"_s)};
        const PageModelPtr pages = f.run({row(7, 100, 4), row(7, 101, 6)});
        QCOMPARE(pages->pageCount(), 1);
        QCOMPARE(f.reopened, (QList<int>{7}));
        const QStringList texts = textsOn(*pages, 0);
        QCOMPARE(texts.count(u"Produto: "_s), 1);
        QCOMPARE(texts.count(u"100"_s), 1);
        QVERIFY(!texts.contains(u"101"_s));
        QCOMPARE(texts.count(u"A"_s), 2);
        QCOMPARE(texts.count(u"B"_s), 2);
        // The second table starts with "Escala Abate" after "Síntese de Desossa": shown again.
        QCOMPARE(texts.count(u"Escala Abate"_s), 2);
    }

    void tableOverAPageRepeatsTheGroupHeaderWithoutTheRepeatedType()
    {
        Fixture f;
        for (int i = 0; i < 60; ++i)
            f.recordsByProduct[7] << record(5, u"L%1"_s.arg(i));
        const PageModelPtr pages = f.run({row(7, 100)});
        QCOMPARE(pages->pageCount(), 2);
        const QStringList second = textsOn(*pages, 1);
        QVERIFY(second.contains(u"Produto: "_s));
        QVERIFY(second.contains(u"Registros Analisados"_s));
        QVERIFY(second.contains(u"L59"_s));
        QVERIFY(!second.contains(u"Síntese de Desossa\n(Produção)"_s));
        // Every record prints once across the two pages.
        int printed = 0;
        for (int page = 0; page < 2; ++page)
            for (const QString &t : textsOn(*pages, page))
                printed += t.startsWith(u'L') ? 1 : 0;
        QCOMPARE(printed, 60);
    }

    // Each row draws its own column rules; on the page they are one line per column, and
    // the page looks exactly as it did with the rows' own pieces.
    void columnRulesAreOneLinePerPageAndDrawTheSame()
    {
        const QList<int> types = {1, 1, 2, 4, 4, 5, 5, 5, 6, 7, 3, 3, 4, 6, 6};
        const auto layOut = [&](bool merge) {
            auto f = std::make_unique<Fixture>();
            for (int i = 0; i < 45; ++i)
                f->recordsByProduct[7] << record(types.at(i % types.size()), u"C%1"_s.arg(i));
            f->recordsByProduct[8] = {record(4, u"D1"_s), record(4, u"D2"_s), record(1, u"D3"_s)};
            f->report.runner()->setLayoutOptions({.mergeLines = merge});
            return f->run({row(7, 100), row(8, 101), row(8, 102)});
        };
        const PageModelPtr merged = layOut(true);
        const PageModelPtr pieces = layOut(false);
        QCOMPARE(merged->pageCount(), 3);
        QCOMPARE(pieces->pageCount(), 3);
        const double pxPerMm = 100 / 25.4;
        for (int page = 0; page < 3; ++page) {
            int vertical = 0, lines = 0, pieceLines = 0;
            for (const Primitive &p : merged->page(page).items) {
                lines += p.kind == Primitive::Line;
                vertical += p.kind == Primitive::Line && p.w == 0;
            }
            for (const Primitive &p : pieces->page(page).items)
                pieceLines += p.kind == Primitive::Line;
            // Eleven rules, also where one product's two tables follow each other.
            QCOMPARE(vertical, 11);
            QVERIFY2(lines * 3 < pieceLines, qPrintable(u"%1 lines against %2"_s.arg(lines).arg(pieceLines)));
            QImage a(qCeil(297 * pxPerMm), qCeil(210 * pxPerMm), QImage::Format_ARGB32_Premultiplied);
            QImage b = a;
            a.fill(Qt::white);
            b.fill(Qt::white);
            QPainter pa(&a), pb(&b);
            PageRenderer::render(pa, *merged, page, pxPerMm);
            PageRenderer::render(pb, *pieces, page, pxPerMm);
            QVERIFY2(a == b, qPrintable(u"page %1 draws differently"_s.arg(page + 1)));
        }
    }

    // What the PDF's bookmarks name, and no internal name: the report's title at the root,
    // "code - description" per product, "Pedido n" per table; the title also names the
    // document for the devices.
    void outlineNamesTheReportItsProductsAndOrders()
    {
        Fixture f;
        f.recordsByProduct[7] = {record(1, u"A"_s)};
        f.recordsByProduct[8] = {record(1, u"B"_s)};
        const PageModelPtr pages = f.run({row(7, 100), row(7, 101), row(8, 102)});
        QStringList outline;
        for (const OutlineNode &node : pages->outline())
            outline << node.title;
        QCOMPARE(outline, (QStringList{u"R213 - Relatório Controle Pré Embarque"_s, u"Página 1"_s, u"700 - PRODUTO 7"_s,
                                       u"Pedido 100"_s, u"Pedido 101"_s, u"Página 2"_s, u"800 - PRODUTO 8"_s,
                                       u"Pedido 102"_s}));
        QCOMPARE(pages->title(), u"R213 - Relatório Controle Pré Embarque"_s);
        QVERIFY(pages->outlineVisible());
    }

    void noReportRowsGiveOneBlankPage()
    {
        Fixture f;
        const PageModelPtr pages = f.run({});
        QCOMPARE(pages->pageCount(), 1);
        QVERIFY(pages->page(0).items.isEmpty());
        QVERIFY(f.reopened.isEmpty());
    }
};

QTEST_MAIN(TestPreShipmentLayout)
#include "tst_preshipmentlayout.moc"
