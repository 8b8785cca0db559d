// Building ppRelatorio with the report engine's objects.
#include "reports/preshipmentlayout.h"

#include "data/valuetext.h"
#include "reportengine/report.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportline.h"
#include "reportengine/reportpipeline.h"
#include "reportengine/reportshape.h"
#include "reportengine/reportsubreport.h"
#include "reportengine/reportsystemvariable.h"
#include "reports/reportpdfexport.h"
#include "reports/reportrun.h"

#include <QColor>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Heights the engine gives a one-line text of each size.
constexpr double Line12 = 4.868;
constexpr double Line10 = 4.233;
constexpr double Line8 = 3.175;
// The heading boxes' outline and the table lines.
constexpr double RuleWeight = 0.75;
constexpr double TableWidth = 283.03;
const QString Arial = u"Arial"_s;

// Everything else of the page (A4 code 9, 6.35 mm margins, the "Default" printer and bin,
// the document name, no duplex) is PageSetup's own default.
void setupPage(Report &report)
{
    // Only the size and orientation are set here: 297 × 210 mm is A4 lying landscape. The main
    // report and the sub-report's child both call this, so they share one page.
    PageSetup &page = report.pageSetup();
    page.paperWidth = 297;
    page.paperHeight = 210;
    page.orientation = PageSetup::Orientation::Landscape;
}

// Adds a fixed text in Arial. The position and size are in millimetres and the size is given in
// points.
ReportLabel *label(ReportBand *band, const QString &name, const QString &caption, double x, double y, double w,
                   double h, double points, bool bold = false, TextAlignment align = TextAlignment::Left)
{
    auto *l = band->add<ReportLabel>(name);
    l->setCaption(caption);
    l->setGeometry(x, y, w, h);
    l->setFont(Arial, points, bold);
    l->setAlignment(align);
    return l;
}

// Adds a text bound to one field of `pipeline`. An empty format leaves the engine's default
// display.
ReportDBText *field(ReportBand *band, const QString &name, ReportPipeline *pipeline, const QString &fieldName,
                    double x, double y, double w, double h, double points, bool bold = false,
                    TextAlignment align = TextAlignment::Left, const QString &format = QString())
{
    auto *t = band->add<ReportDBText>(name);
    t->setPipeline(pipeline);
    t->setFieldName(fieldName);
    t->setGeometry(x, y, w, h);
    t->setFont(Arial, points, bold);
    t->setAlignment(align);
    t->setDisplayFormat(format);
    return t;
}

// Adds a filled rectangle outlined with a black pen of RuleWeight, used for the heading boxes.
ReportShape *box(ReportBand *band, const QString &name, double x, double y, double w, double h, const QColor &fill)
{
    auto *s = band->add<ReportShape>(name);
    s->setGeometry(x, y, w, h);
    s->setBrushColor(fill);
    s->setPenColor(Qt::black);
    s->setPenWidth(RuleWeight);
    return s;
}

// Adds a rule running from the band's top down its full height. It follows the band's height, so
// it still spans the row if the band's height changes.
ReportLine *vertical(ReportBand *band, const QString &name, double x)
{
    auto *l = band->add<ReportLine>(name);
    l->setPosition(ReportLine::Position::Left);
    l->setGeometry(x, 0, 0, band->height());
    l->setFollowsBandHeight(true);
    l->setWeight(RuleWeight);
    return l;
}

// The page header prints three centred data lines and then the title. The band and the title label
// are kept in `r` so that the handlers can reach them.
void buildPageHeader(PreShipmentLayout &r, ReportPipeline *rows)
{
    ReportBand *band = r.ppRelatorio->pageHeader();
    r.ppHeaderBand1 = band;
    // The lowest text is the title: 18.528 + 4.233 = 22.761 mm, which fits inside the band's
    // 24.871 mm.
    band->setHeight(24.871);
    constexpr double x = 0.508, w = 282.957;
    field(band, u"ppDBText1"_s, rows, u"ESTABELECIMENTO"_s, x, 3.175, w, Line12, 12, true, TextAlignment::Center);
    field(band, u"ppDBText2"_s, rows, u"LOCALIZACAO"_s, x, 7.960, w, Line10, 10, false, TextAlignment::Center);
    field(band, u"ppDBText3"_s, rows, u"SIF"_s, x, 12.481, w, Line10, 10, false, TextAlignment::Center);
    // Only the prefix is set here. The header band's beforePrint handler rewrites the caption as
    // prefix plus titulo_relatorio each time the header prints.
    r.ppLabel7 = label(band, u"ppLabel7"_s, QString::fromUtf16(PreShipmentLayout::TitlePrefix), x, 18.528, w, Line10, 10,
                       false, TextAlignment::Center);
}

// One table column: its heading lines, its box in the group header, and its text in the table row.
// Both tables come from the same entry.
struct Column
{
    QStringList heading;
    double boxX, boxW;
    const char16_t *field;  // null: the cell stays blank
    double textX, textW;
    TextAlignment align;
    const char16_t *format;
};

// The ten columns are built once as a function-local static. The group header and the table row
// both number them from 1 in this order, so the names and positions of heading n and cell n match.
const QList<Column> &columns()
{
    using A = TextAlignment;
    static const QList<Column> table = {
        {{u"Registros Analisados"_s}, 0, 58.012, u"DESCRICAO_TIPO", 1.058, 52.917, A::Left, u""},
        {{u"Revisão do"_s, u"Registro"_s}, 57.515, 18.718, u"REVISAO_REGISTRO", 59.267, 15.301, A::Center, u"dd/mm/yyyy"},
        {{u"No. Código de"_s, u"Rastreabilidade"_s}, 75.89, 39.158, u"CODIGO_RASTREABILIDADE", 76.729, 35.922, A::Right, u""},
        {{u"Animais / Meias"_s, u"Carcaças"_s, u"Desclassificadas"_s}, 114.883, 33.834, u"NAO_HABILITADO", 116.152, 30.351, A::Center, u""},
        {{u"Animais / Meias"_s, u"Carcaças"_s, u"Habilitadas"_s}, 148.21, 32.382, u"HABILITADO", 149.732, 29.154, A::Center, u""},
        {{u"Data de"_s, u"Produção"_s}, 179.855, 17.992, u"DATA_PRODUCAO", 181.437, 14.575, A::Center, u""},
        {{u"No. de"_s, u"Volumes"_s}, 197.34, 19.292, u"VOLUMES", 198.173, 16.611, A::Right, u""},
        {{u"Peso Líquido"_s}, 216.367, 22.871, u"PESO_LIQUIDO", 217.223, 19.724, A::Right, u""},
        {{u"Resultado"_s, u"Conferência"_s}, 238.782, 20.086, nullptr, 0, 0, A::Left, u""},
        {{u"Rubrica Resp."_s, u"Revisão"_s}, 258.603, 24.651, nullptr, 0, 0, A::Left, u""},
    };
    return table;
}

// The group header holds three heading boxes (product, volume and weight, order) over the ten
// column heading boxes. It prints at each new product and again on each page.
void buildGroupHeader(PreShipmentLayout &r, ReportPipeline *rows)
{
    ReportBand *band = r.ppGroup1->header();
    r.ppGroupHeaderBand1 = band;
    band->setHeight(29.369);
    // Texts sit a little below the top of their box, centred in its height.
    auto textTop = [](double boxTop, double boxHeight) { return boxTop + (boxHeight - Line10) / 2; };

    box(band, u"ppShape1"_s, 0, 0.749, TableWidth, 5.292, QColor(0xc0, 0xc0, 0xc0));
    double y = textTop(0.749, 5.292);
    label(band, u"ppLabel1"_s, u"Produto: "_s, 1.588, y, 15.344, Line10, 10, true, TextAlignment::Right);
    field(band, u"ppDBText4"_s, rows, u"CODIGO_PRODUTO"_s, 17.772, y, 17.788, Line10, 10, true);
    field(band, u"ppDBText5"_s, rows, u"DESCRICAO_PRODUTO"_s, 36.788, y, 231.55, Line10, 10, true);

    box(band, u"ppShape2"_s, 0, 5.776, TableWidth, 5.292, Qt::white);
    y = textTop(5.776, 5.292);
    label(band, u"ppLabel2"_s, u"Volume: "_s, 1.323, y, 15.344, Line10, 10, false, TextAlignment::Right);
    field(band, u"ppDBText6"_s, rows, u"QUANTIDADE_CAIXA_TOTAL"_s, 17.84, y, 17.788, Line10, 10, false,
          TextAlignment::Left, u",0"_s);
    label(band, u"ppLabel3"_s, u"Peso:"_s, 77.334, y, 8.995, Line10, 10);
    field(band, u"ppDBText7"_s, rows, u"PESO_TOTAL"_s, 87.357, y, 22.49, Line10, 10, false, TextAlignment::Left,
          u"#,##0.000"_s);

    box(band, u"ppShape3"_s, 0, 10.561, TableWidth, 5.533, Qt::white);
    y = textTop(10.561, 5.533);
    label(band, u"ppLabel4"_s, u"Pedido:"_s, 1.323, y, 15.344, Line10, 10, false, TextAlignment::Right);
    field(band, u"ppDBText8"_s, rows, u"SEQUENCIAL_PEDIDO"_s, 17.78, y, 17.788, Line10, 10);

    constexpr double headTop = 15.754, headHeight = 13.881;
    int n = 0;
    for (const Column &c : columns()) {
        ++n;
        box(band, u"ppShapeColuna%1"_s.arg(n), c.boxX, headTop, c.boxW, headHeight, Qt::white);
        // Each heading line takes one Line10. The block is centred in the box: three lines are
        // 12.699 mm high, so they start at 15.754 + (13.881 − 12.699) / 2 ≈ 16.345 mm.
        const double textHeight = double(c.heading.size()) * Line10;
        label(band, u"ppLabelColuna%1"_s.arg(n), c.heading.join(u'\n'), c.boxX, headTop + (headHeight - textHeight) / 2,
              c.boxW, textHeight, 10, false, TextAlignment::Center);
    }
}

// The table is the sub-report's child report, with one detail band per record of `records`. The
// band keeps a fixed height of 4.233 mm and does not grow.
void buildTableRow(PreShipmentLayout &r, ReportPipeline *records)
{
    Report *child = r.ppSubReport1->childReport();
    r.ppChildReport1 = child;
    setupPage(*child);
    child->setPipeline(records);
    ReportBand *band = child->detail();
    r.ppDetailBand2 = band;
    band->setHeight(4.233);
    band->setGrowing(false);

    int n = 0;
    for (const Column &c : columns()) {
        ++n;
        // The last two columns have no field, so their cells get only the rules and stay blank.
        if (!c.field)
            continue;
        // The first column's text is named ppDBText14 and kept in `r`, because the detail handlers
        // compare and hide it. It is two Line8 lines high: 2 × 3.175 = 6.35 mm.
        const bool typeText = n == 1;
        auto *t = field(band, typeText ? u"ppDBText14"_s : u"ppDBTextColuna%1"_s.arg(n), records,
                        QString::fromUtf16(c.field), c.textX, 0.508, c.textW, typeText ? 6.35 : Line8, 8, false,
                        c.align, QString::fromUtf16(c.format));
        if (typeText) {
            t->setWordWrap(true);
            // Its second line runs into the room of the next row on the same page, where
            // that row continues the same record type and hides its own text; a row of
            // another type, a page end or the table's end cut it at its own row.
            t->setClipped(false);
            t->setSpillsIntoNextBand(true);
            r.ppDBText14 = t;
        } else if (n == 3) {
            // The traceability code cell is 3.44 mm high instead of Line8's 3.175 mm.
            t->setHeight(3.44);
        }
    }

    // There are eleven rule positions for ten columns, from the left edge at 0 to the right edge
    // at 282.84 mm.
    static const double rules[] = {0, 57.679, 75.936, 114.829, 148.409, 180.401, 197.334, 216.12, 238.919, 258.498, 282.84};
    n = 0;
    for (double x : rules)
        vertical(band, u"ppLineColuna%1"_s.arg(++n), x);

    // This separator starts out in the short position, from 58.08 mm to the band's width. Before
    // each row prints, the detail handler moves it between the short and the full position.
    auto *separator = band->add<ReportLine>(u"ppLine2"_s);
    separator->setPosition(ReportLine::Position::Top);
    separator->setGeometry(58.08, 0.265, band->width() - 58.08, 0.265);
    separator->setFollowsBandWidth(true);
    separator->setWeight(RuleWeight);
    r.ppLine2 = separator;

    // A white pen and fill make this an unseen white area. It starts just right of the last rule
    // and covers the row's top 1.855 mm.
    auto *mask = band->add<ReportShape>(u"ppShape4"_s);
    mask->setGeometry(283.259, 0, 34.767, 1.855);
    mask->setPenColor(Qt::white);
    mask->setBrushColor(Qt::white);
}

// The group footer draws one line across the table's width to close each product's table. The page
// footer carries a rule, the user field, the print time and the page count.
void buildFooters(PreShipmentLayout &r, ReportPipeline *footerRows)
{
    ReportBand *groupFooter = r.ppGroup1->footer();
    r.ppGroupFooterBand1 = groupFooter;
    groupFooter->setHeight(1.588);
    auto *closing = groupFooter->add<ReportLine>(u"ppLine3"_s);
    closing->setPosition(ReportLine::Position::Top);
    closing->setGeometry(0, 0, TableWidth, 0.265);
    closing->setWeight(RuleWeight);

    ReportBand *band = r.ppRelatorio->pageFooter();
    r.ppFooterBand1 = band;
    band->setHeight(4.498);
    auto *rule = band->add<ReportLine>(u"ppLine1"_s);
    rule->setPosition(ReportLine::Position::Top);
    rule->setGeometry(0, 0, band->width(), 0.265);
    rule->setFollowsBandWidth(true);
    rule->setWeight(RuleWeight);

    constexpr double y = 0.794;
    label(band, u"ppLabel5"_s, u"DORVELTA Software"_s, 0, y, 26.374, Line8, 8);
    label(band, u"ppLabel6"_s, u"Usuário:"_s, 98.046, y, 10.583, Line8, 8, false, TextAlignment::Right);
    // Through PreShipmentReport, `footerRows` is the last-row pipeline's sticky view rather than
    // the main rows.
    field(band, u"ppDBText9"_s, footerRows, u"USUARIO"_s, 109.423, y, 46.038, Line8, 8);
    auto *caption = label(band, u"ppLabel8"_s, u"Emissão:"_s, 231.781, y, 11.642, Line8, 8);
    auto *printed = band->add<ReportSystemVariable>(u"ppSystemVariable1"_s);
    printed->setKind(ReportSystemVariable::Kind::PrintDateTime);
    printed->setDisplayFormat(u"dd/mm/yyyy hh:mm"_s);
    printed->setGeometry(244.74, y, 22.225, Line8);
    printed->setFont(Arial, 8);
    auto *pages = band->add<ReportSystemVariable>(u"ppSystemVariable2"_s);
    pages->setKind(ReportSystemVariable::Kind::PageNoDesc);
    pages->setAlignment(TextAlignment::Right);
    pages->setGeometry(271.257, y, 11.113, Line8);
    pages->setFont(Arial, 8);
    // "Página n de m" outgrows its box with the page count; the print time and its
    // caption keep their distance to the report's widest page text.
    pages->addLeftNeighbour(caption);
    pages->addLeftNeighbour(printed);
    // These texts size themselves to their content, so a longer text is never cut.
    printed->setClipped(false);
    pages->setClipped(false);
}

} // namespace

// The order of steps matters. ppGroup1 must exist before its header and footer are built, and the
// detail band before the sub-report placed in it. Every built object is recorded in `r` for the
// handlers.
PreShipmentLayout PreShipmentLayout::build(Report &report, ReportPipeline *relatorio, ReportPipeline *registros,
                                           ReportPipeline *footerRows)
{
    PreShipmentLayout r;
    r.ppRelatorio = &report;
    report.setObjectName(u"ppRelatorio"_s);
    // What people see of the report, in the viewers, the PDF and the print queue; the
    // outline names what the PDF's bookmarks name.
    report.setTitle(ReportRun::title());
    setupPage(report);
    report.setDeviceType(u"Screen"_s);
    report.setPipeline(relatorio);

    buildPageHeader(r, relatorio);

    r.ppGroup1 = report.addGroup(u"AGRUPAMENTO"_s);
    r.ppGroup1->setPipeline(relatorio);
    // Each product starts on a new page, and its header is reprinted on every page the product
    // runs onto.
    r.ppGroup1->setNewPage(true);
    r.ppGroup1->setReprintHeader(true);
    r.ppGroup1->setOutlineNode(true);
    // The title is computed when the engine asks for it, from whichever row `relatorio` is on at
    // that moment. The lambda keeps the pipeline pointer, so the pipeline has to outlive the
    // report.
    r.ppGroup1->setOutlineTitle([relatorio] {
        return ReportPdfExport::bookmarkTitle(relatorio->value(u"CODIGO_PRODUTO"_s),
                                              relatorio->value(u"DESCRICAO_PRODUTO"_s));
    });
    buildGroupHeader(r, relatorio);

    r.ppDetailBand1 = report.detail();
    r.ppDetailBand1->setHeight(5.292);
    r.ppDetailBand1->setGrowing(true);
    r.ppSubReport1 = r.ppDetailBand1->add<ReportSubReport>(u"ppSubReport1"_s);
    // The sub-report is 5.027 mm high inside a 5.292 mm band. The band is set to grow to hold the
    // whole table.
    r.ppSubReport1->setGeometry(0, 0, 284.3, 5.027);
    r.ppSubReport1->setOutlineNode(true);
    // One table per report row, that is per order of the product.
    r.ppSubReport1->setOutlineTitle(
        [relatorio] { return u"Pedido %1"_s.arg(valueText(relatorio->value(u"SEQUENCIAL_PEDIDO"_s))); });
    buildTableRow(r, registros);

    // Without a separate footer pipeline, the footer reads the main report rows.
    buildFooters(r, footerRows ? footerRows : relatorio);
    return r;
}
