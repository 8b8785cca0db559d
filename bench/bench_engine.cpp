// Benchmark of the report engine on a generated report shaped like the pre-shipment
// table (page header, group header, rows of 10 cells and 12 lines, page footer): layout
// (the first one in a fresh process, and again once the process has measured its texts),
// PDF output and screen rendering in pages per second, page-model memory per page, and in
// the same run the floor: the same primitives drawn straight with QPainter. Every figure
// is the median of five runs with their range.
// Usage: bench_engine [PAGES] [PDF_PATH] [layout]; bench_engine --cold PAGES prints the
// seconds of one first layout (run by the benchmark itself in fresh processes).
#include "benchreport.h"

#include "common/formatsettings.h"
#include "reportengine/memorypipeline.h"
#include "reportengine/pagerenderer.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/report.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportfonts.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportline.h"
#include "reportengine/reportrunner.h"
#include "reportengine/reportshape.h"
#include "reportengine/reportsubreport.h"
#include "reportengine/reportsystemvariable.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// recordRows makes this many subreport rows per group, and the constructor makes pages / 2 groups.
constexpr int kRowsPerGroup = 64;  // two pages per product
// These are eleven column edges, so column c spans kCols[c] to kCols[c + 1]. Ten columns get
// headings and cells, and all eleven edges get a vertical line.
const double kCols[] = {0, 57.679, 75.936, 114.829, 148.409, 180.401, 197.334, 216.12, 238.919, 258.498, 282.84};

// Adds a data-bound text to `band`, named after its field and bound to that same field, set in
// Arial at `pt` points. It returns the text so callers can chain setBold or setDisplayFormat.
ReportDBText *text(ReportBand *band, const QString &field, double x, double y, double w, double h, double pt,
                   TextAlignment align = TextAlignment::Left)
{
    auto *t = band->add<ReportDBText>(field);
    t->setFieldName(field);
    t->setGeometry(x, y, w, h);
    t->setFont(u"Arial"_s, pt);
    t->setAlignment(align);
    return t;
}

// Builds the report once. `groups` drives the main report with one row per product. `records`
// feeds the subreport and is refilled before each group header prints.
struct Bench
{
    Report report;
    // Members are initialized in declaration order, so `report` exists before the runner binds to
    // it.
    ReportRunner runner{report};
    MemoryPipeline groups;
    MemoryPipeline records;

    explicit Bench(int pages)
    {
        PageSetup &ps = report.pageSetup();
        ps.paperWidth = 297;
        ps.paperHeight = 210;
        ps.orientation = PageSetup::Orientation::Landscape;
        // For example, 1000 pages gives 500 groups. Anything below 2 pages still gives one group.
        const int groupCount = std::max(1, pages / 2);
        QList<QVariantList> rows;
        for (int g = 0; g < groupCount; ++g)
            rows << QVariantList{g, u"FRIGORÍFICO EXEMPLO LTDA"_s, u"Rodovia BR 101 km %1"_s.arg(g), u"SIF 1234"_s,
                                 100000 + g, u"CORTE BOVINO CONGELADO %1"_s.arg(g), 1234 + g, 18345.678 + g, 5000 + g};
        // The field names follow the order of the values in each QVariantList above.
        groups.setRows({u"AGRUPAMENTO"_s, u"ESTABELECIMENTO"_s, u"LOCALIZACAO"_s, u"SIF"_s, u"CODIGO_PRODUTO"_s,
                        u"DESCRICAO_PRODUTO"_s, u"QUANTIDADE_CAIXA_TOTAL"_s, u"PESO_TOTAL"_s, u"SEQUENCIAL_PEDIDO"_s},
                       rows);
        report.setPipeline(&groups);
        // The records are made here, before any layout runs, so generate() times none of that
        // work.
        makeRecords(groupCount);

        ReportBand *header = report.pageHeader();
        header->setHeight(24.871);
        text(header, u"ESTABELECIMENTO"_s, 0.508, 3.175, 282.957, 5, 12, TextAlignment::Center)->setBold(true);
        text(header, u"LOCALIZACAO"_s, 0.508, 7.96, 282.957, 4.5, 10, TextAlignment::Center);
        text(header, u"SIF"_s, 0.508, 12.481, 282.957, 4.5, 10, TextAlignment::Center);
        auto *title = header->add<ReportLabel>(u"ppLabel7"_s);
        title->setGeometry(0.508, 18.528, 282.957, 4.5);
        title->setAlignment(TextAlignment::Center);
        title->setCaption(u"RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA CHINA"_s);

        ReportGroup *group = report.addGroup(u"AGRUPAMENTO"_s);
        // Each product starts a new page, and the group header is printed again on its
        // continuation pages.
        group->setNewPage(true);
        group->setReprintHeader(true);
        ReportBand *gh = group->header();
        gh->setHeight(29.369);
        for (auto [top, h, fill] : {std::tuple{0.749, 5.292, QColor(Qt::lightGray)}, {5.776, 5.292, QColor(Qt::white)},
                                    {10.561, 5.533, QColor(Qt::white)}}) {
            auto *box = gh->add<ReportShape>();
            box->setGeometry(0, top, 283.03, h);
            box->setBrushColor(fill);
        }
        const QStringList headings = {u"Registros Analisados"_s, u"Revisão do\rRegistro"_s,
                                      u"No. Código de\rRastreabilidade"_s, u"Animais / Meias\rCarcaças\rDesclassificadas"_s,
                                      u"Animais / Meias\rCarcaças\rHabilitadas"_s, u"Data de\rProdução"_s,
                                      u"No. de\rVolumes"_s, u"Peso Líquido"_s, u"Resultado\rConferência"_s,
                                      u"Rubrica Resp.\rRevisão"_s};
        // Each of the ten columns gets a heading box and a centered label, both spanning that
        // column's edges.
        for (int c = 0; c < 10; ++c) {
            auto *box = gh->add<ReportShape>();
            box->setGeometry(kCols[c], 15.754, kCols[c + 1] - kCols[c], 13.881);
            auto *label = gh->add<ReportLabel>();
            label->setGeometry(kCols[c], 16.5, kCols[c + 1] - kCols[c], 12.5);
            label->setAlignment(TextAlignment::Center);
            label->setCaption(headings.at(c));
        }
        text(gh, u"CODIGO_PRODUTO"_s, 17.772, 0.9, 17.788, 4.5, 10)->setBold(true);
        text(gh, u"DESCRICAO_PRODUTO"_s, 36.788, 0.9, 231.55, 4.5, 10)->setBold(true);
        text(gh, u"QUANTIDADE_CAIXA_TOTAL"_s, 17.84, 6.0, 17.788, 4.5, 10)->setDisplayFormat(u",0"_s);
        text(gh, u"PESO_TOTAL"_s, 87.357, 6.0, 22.49, 4.5, 10)->setDisplayFormat(u"#,##0.000"_s);
        text(gh, u"SEQUENCIAL_PEDIDO"_s, 17.78, 10.8, 17.788, 4.5, 10);
        // The AGRUPAMENTO value is the group index g, so it indexes recordsOf directly. This loads
        // the group's records into the subreport before its header is printed.
        QObject::connect(gh, &ReportBand::beforePrint, gh, [this] { fillRecords(groups.value(u"AGRUPAMENTO"_s).toInt()); });

        ReportBand *detail = report.detail();
        detail->setHeight(5.292);
        // The detail grows, so the subreport inside it can extend over all of the group's records.
        detail->setGrowing(true);
        auto *sub = detail->add<ReportSubReport>(u"ppSubReport1"_s);
        sub->setGeometry(0, 0, 284.3, 5.027);
        sub->childReport()->setPipeline(&records);
        ReportBand *row = sub->childReport()->detail();
        row->setHeight(4.233);
        const QStringList fields = {u"DESCRICAO_TIPO"_s, u"REVISAO_REGISTRO"_s, u"CODIGO_RASTREABILIDADE"_s,
                                    u"NAO_HABILITADO"_s, u"HABILITADO"_s, u"DATA_PRODUCAO"_s, u"VOLUMES"_s,
                                    u"PESO_LIQUIDO"_s, u"RESULTADO"_s, u"RUBRICA"_s};
        for (int c = 0; c < 10; ++c) {
            // Each cell is inset 1 unit on each side. Column 0 is left-aligned, word-wrapped and
            // twice as tall as the others, while the other columns are centered.
            auto *t = text(row, fields.at(c), kCols[c] + 1, 0.508, kCols[c + 1] - kCols[c] - 2, c == 0 ? 6.35 : 3.175, 8,
                           c == 0 ? TextAlignment::Left : TextAlignment::Center);
            t->setWordWrap(c == 0);
        }
        // Puts a vertical line at each of the eleven edges, including both outer edges.
        for (double x : kCols) {
            auto *l = row->add<ReportLine>();
            l->setGeometry(x, 0, 1, 4.233);
            l->setPosition(ReportLine::Position::Left);
        }
        auto *sep = row->add<ReportLine>(u"ppLine2"_s);
        sep->setGeometry(0, 0.265, 283.03, 1);
        auto *mask = row->add<ReportShape>();
        mask->setGeometry(283.259, 0, 34.767, 1.855);
        mask->setPenColor(Qt::white);

        ReportBand *gf = group->footer();
        gf->setHeight(1.588);
        gf->add<ReportLine>()->setGeometry(0, 0, 283.03, 1);

        ReportBand *footer = report.pageFooter();
        footer->setHeight(4.498);
        footer->add<ReportLine>()->setFollowsBandWidth(true);
        auto *maker = footer->add<ReportLabel>();
        maker->setGeometry(0, 0.8, 26.374, 3.5);
        maker->setFont(u"Arial"_s, 8);
        maker->setCaption(u"DORVELTA Software"_s);
        auto *when = footer->add<ReportSystemVariable>();
        when->setGeometry(244.74, 0.8, 22.225, 3.5);
        when->setFont(u"Arial"_s, 8);
        when->setDisplayFormat(u"dd/mm/yyyy hh:mm"_s);
        auto *pageNo = footer->add<ReportSystemVariable>();
        pageNo->setKind(ReportSystemVariable::Kind::PageNoDesc);
        pageNo->setGeometry(271.257, 0.8, 11.113, 3.5);
        pageNo->setFont(u"Arial"_s, 8);
        pageNo->setAlignment(TextAlignment::Right);
    }

    // The records of every product, made before timing: the benchmark measures the engine,
    // not the making of data.
    QList<QList<QVariantList>> recordsOf;

    // Called from the group header's beforePrint. It swaps in the prepared rows of that group.
    void fillRecords(int group)
    {
        records.setRows(recordsOf.at(group));
    }

    // Gives `records` its field names with no rows, so the pipeline has its columns before the
    // first group fills it.
    void makeRecords(int groupCount)
    {
        recordsOf.resize(groupCount);
        for (int g = 0; g < groupCount; ++g)
            recordsOf[g] = recordRows(g);
        records.setRows({u"DESCRICAO_TIPO"_s, u"REVISAO_REGISTRO"_s, u"CODIGO_RASTREABILIDADE"_s, u"NAO_HABILITADO"_s,
                         u"HABILITADO"_s, u"DATA_PRODUCAO"_s, u"VOLUMES"_s, u"PESO_LIQUIDO"_s, u"RESULTADO"_s,
                         u"RUBRICA"_s},
                        {});
    }

    // Builds the same rows for a given group on every call. The type changes every ten rows as (i
    // / 10) % 7, so rows 0–9 use the first type and rows 60–63 use the seventh. The code pads i to
    // six digits, so group 3 row 5 gives "3.000005".
    static QList<QVariantList> recordRows(int group)
    {
        static const QStringList types = {u"Programação de Abate"_s, u"Trilho de Sangria"_s, u"Síntese de Abate"_s,
                                          u"Verificação\rde pH"_s, u"Síntese de\rDesossa"_s, u"Conferência\rde Embarque"_s,
                                          u"Estoque de Produção"_s};
        QList<QVariantList> rows;
        for (int i = 0; i < kRowsPerGroup; ++i)
            rows << QVariantList{types.at((i / 10) % 7), QDate(2024, 1 + i % 12, 1 + i % 28),
                                 u"%1.%2"_s.arg(group).arg(i, 6, 10, QLatin1Char('0')), i % 3, 20 + i % 7,
                                 u"%1/03/2024"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0')), 10 + i, 250.5 + i, QString(),
                                 QString()};
        return rows;
    }
};

// The floor: the page's primitives drawn straight, without the page model's indirections.
struct FloorItem
{
    // 0 is text, 1 is a line and 2 is a filled box, as floorOf sets and drawFloor reads. `font`
    // indexes the fonts vector passed to drawFloor.
    int kind;
    int font;
    // `a` is a text's baseline origin or a line's start, and `b` is a line's end.
    QPointF a, b;
    QString text;
    QRectF rect;
    QColor color;
};

// Flattens the page model into per-page item lists already scaled to device pixels, before any
// timing starts. A text becomes one item per TextLine, from index `data` up to the line flagged
// `last`. The baselines start at y + ascent and move down by lineHeight per line. For example, y
// 10, ascent 3 and lineHeight 4 give baselines at 13 and 17.
std::vector<std::vector<FloorItem>> floorOf(const PageModel &m, double pxPerMm)
{
    std::vector<std::vector<FloorItem>> pages;
    for (int p = 0; p < m.pageCount(); ++p) {
        std::vector<FloorItem> items;
        const PageData &pd = m.page(p);
        for (const Primitive &it : pd.items) {
            if (it.kind == Primitive::Text) {
                const TextStyle &st = m.textStyles().at(it.style);
                const FontDescription &f = m.fonts().at(st.font);
                double base = it.y + f.ascent;
                for (quint32 i = it.data;; ++i) {
                    const TextLine &l = pd.lines.at(i);
                    items.push_back({0, st.font, QPointF((it.x + l.dx) * pxPerMm, base * pxPerMm), {},
                                     pd.pool.mid(l.offset, l.length), {}, {}});
                    base += f.lineHeight;
                    if (l.last)
                        break;
                }
            } else if (it.kind == Primitive::Line) {
                // A line runs from (x, y) to (x + w, y + h).
                items.push_back({1, 0, QPointF(it.x, it.y) * pxPerMm, QPointF(it.x + it.w, it.y + it.h) * pxPerMm, {}, {}, {}});
            } else {
                // Every other primitive is drawn as a box filled with its fill style's brush
                // color.
                const FillStyle &fs = m.fills().at(it.style);
                items.push_back({2, 0, {}, {}, {}, QRectF(it.x * pxPerMm, it.y * pxPerMm, it.w * pxPerMm, it.h * pxPerMm),
                                 QColor::fromRgba(fs.brushColor)});
            }
        }
        pages.push_back(std::move(items));
    }
    return pages;
}

// Draws one page's items. The font changes only when the index changes, and `font` starts at -1 so
// the first text always sets it.
void drawFloor(QPainter &painter, const std::vector<FloorItem> &items, const std::vector<QFont> &fonts, double pxPerMm)
{
    // A 0.75 pt pen converted to millimetres and then to pixels. At 1200/25.4 px per mm, this
    // gives 0.75 × 1200 / 72 = 12.5 px.
    const QPen pen(Qt::black, 0.75 * 25.4 / 72 * pxPerMm);
    int font = -1;
    for (const FloorItem &i : items) {
        if (i.kind == 0) {
            if (font != i.font) {
                painter.setFont(fonts[i.font]);
                font = i.font;
            }
            // Resets the pen for every text, because line and box items leave the thick pen set.
            painter.setPen(Qt::black);
            painter.drawText(i.a, i.text);
        } else if (i.kind == 1) {
            painter.setPen(pen);
            painter.drawLine(i.a, i.b);
        } else {
            painter.fillRect(i.rect, i.color);
            painter.setPen(pen);
            painter.drawRect(i.rect);
        }
    }
}

// Scales each point size by pxPerMm × 25.4 / dpi. For the PDF, this is 1200/25.4 × 25.4/1200 = 1,
// so the size is unchanged.
std::vector<QFont> floorFonts(const PageModel &m, double pxPerMm, double dpi)
{
    std::vector<QFont> fonts;
    for (const FontDescription &f : m.fonts())
        fonts.push_back(ReportFonts::font(f.family, f.pointSize * pxPerMm * 25.4 / dpi, f.bold, f.italic));
    return fonts;
}

constexpr int kRuns = 5;

// The first layout in a fresh process, from a child run: its seconds and how far it
// raised the process's peak memory, in KiB.
std::pair<double, double> coldLayout(int pages)
{
    // Runs this same executable with --cold, so each first layout happens in a new process.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--cold"_s, QString::number(pages)});
    // Waits up to ten minutes. A timeout or a nonzero exit gives 0 seconds and 0 KiB, which go
    // into the samples as they are.
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return {0, 0};
    // The child prints "seconds growth" separated by a space. value() turns a missing part into 0.
    const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    return {out.value(0).toDouble(), out.value(1).toDouble()};
}

// Counts the line primitives on every page. main compares this count with line merging off and on.
int lineCount(const PageModel &m)
{
    int lines = 0;
    for (int p = 0; p < m.pageCount(); ++p)
        for (const Primitive &it : m.page(p).items)
            lines += it.kind == Primitive::Line;
    return lines;
}

}  // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is created, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The display formats such as "#,##0.000" and the dates are formatted under these settings.
    FormatSettings::current() = FormatSettings::brazilian();
    if (argc > 2 && qstrcmp(argv[1], "--cold") == 0) {
        // The report is built before `before` is read and the peak is reset, so the growth counts
        // only generate().
        Bench bench(std::max(2, atoi(argv[2])));
        const qint64 before = residentKb();
        resetPeakResident();
        Stopwatch clock;
        bench.runner.generate();
        const double seconds = clock.seconds();
        // The format coldLayout parses.
        QTextStream(stdout) << QString::number(seconds, 'f', 6) << ' ' << (peakResidentKb() - before) << '\n';
        return 0;
    }
    const int pagesWanted = argc > 1 ? std::max(2, atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    // A given PDF_PATH keeps the PDF. Otherwise the PDF goes in the temporary directory, which is
    // removed on exit.
    const QString pdfPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(u"bench.pdf"_s);

    Samples cold, layoutGrowth;
    for (int i = 0; i < kRuns; ++i) {
        const auto [seconds, growthKb] = coldLayout(pagesWanted);
        cold.add(seconds);
        // Divides the KiB of growth by the pages requested.
        layoutGrowth.add(growthKb / pagesWanted);
    }

    Bench bench(pagesWanted);
    bench.runner.generate();  // measures the texts and loads the fonts
    // Exits before any figure is measured or reported.
    if (argc > 3 && qstrcmp(argv[3], "layout") == 0) {
        // Profiling aid: layout only.
        for (int i = 0; i < 5; ++i)
            bench.runner.generate();
        return 0;
    }
    Samples warm;
    PageModelPtr model;
    for (int i = 0; i < kRuns; ++i) {
        // Frees the previous page model first, so two models never coexist during a timed layout.
        model.reset();
        Stopwatch clock;
        model = bench.runner.generate();
        warm.add(clock.seconds());
    }
    // Pages come from the last model and can differ from pagesWanted.
    const int pages = model->pageCount();
    // One extra untimed layout counts the lines before merging. The model measured from here on is
    // still the merged one.
    bench.runner.setLayoutOptions({.mergeLines = false});
    const int pieceLines = lineCount(*bench.runner.generate());
    bench.runner.setLayoutOptions({.mergeLines = true});

    Samples pdf, floorPdf, pdfRatio;
    // 1200 dpi expressed in pixels per millimetre, about 47.24.
    const double pdfPxPerMm = 1200 / 25.4;
    const auto floorPdfItems = floorOf(*model, pdfPxPerMm);
    for (int run = 0; run < kRuns; ++run) {
        Stopwatch clock;
        PdfDevice::write(*model, pdfPath);
        const double pdfSeconds = clock.seconds();
        pdf.add(pdfSeconds);

        // The floor writes its own file, at 1200 dpi to match pdfPxPerMm, on A4 landscape with no
        // margins.
        QFile file(dir.filePath(u"floor.pdf"_s));
        file.open(QIODevice::WriteOnly);
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        // The fonts are built before floorClock starts.
        const auto fonts = floorFonts(*model, pdfPxPerMm, 1200);
        Stopwatch floorClock;
        // The painter is opened inside the timing, and painter.end() finishes the file, so both
        // are counted.
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                writer.newPage();
            drawFloor(painter, floorPdfItems[size_t(p)], fonts, pdfPxPerMm);
        }
        painter.end();
        floorPdf.add(floorClock.seconds());
        pdfRatio.add(pdfSeconds / floorClock.seconds());
    }

    // Screen: a page-width view of about 1200 pixels.
    const double screenPxPerMm = 1200 / 297.0;
    // The height is 210 × 1200 / 297 ≈ 848.5 px, which qRound makes 848.
    QImage image(1200, qRound(210 * screenPxPerMm), QImage::Format_ARGB32_Premultiplied);
    const auto floorImg = floorOf(*model, screenPxPerMm);
    const auto imgFonts = floorFonts(*model, screenPxPerMm, image.logicalDpiY());
    Samples screen, floorScreen;
    for (int run = 0; run < kRuns; ++run) {
        Stopwatch screenClock;
        // Both loops clear the image and open a new painter for each page, so the engine and the
        // floor pay the same per-page costs.
        for (int p = 0; p < pages; ++p) {
            image.fill(Qt::white);
            QPainter painter(&image);
            PageRenderer::render(painter, *model, p, screenPxPerMm);
        }
        screen.add(pages / screenClock.seconds());
        Stopwatch floorImgClock;
        for (int p = 0; p < pages; ++p) {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            drawFloor(painter, floorImg[size_t(p)], imgFonts, screenPxPerMm);
        }
        floorScreen.add(pages / floorImgClock.seconds());
    }

    // A rate's range comes from the times' range, the other way round.
    const auto perSecond = [pages](const Samples &seconds) -> QString {
        // The median time gives the median rate, and the longest time gives the lowest rate. For
        // example, 1000 pages at 2, 2.5 and 4 s reads "400 (250–500)".
        return QString::number(pages / seconds.median(), 'f', 0) + u" ("_s + QString::number(pages / seconds.max(), 'f', 0)
               + QChar(0x2013) + QString::number(pages / seconds.min(), 'f', 0) + u")"_s;
    };
    const QString b = u"engine"_s;
    reportMeasure(b, u"pages"_s, QString::number(pages));
    reportMeasure(b, u"layout pages/s, first in a fresh process"_s, perSecond(cold));
    reportMeasure(b, u"layout pages/s, again in the same process"_s, perSecond(warm));
    reportMeasure(b, u"lines per page, rows' own pieces / joined"_s,
                  u"%1 / %2"_s.arg(double(pieceLines) / pages, 0, 'f', 1).arg(double(lineCount(*model)) / pages, 0, 'f', 1));
    reportMeasure(b, u"pdf pages/s"_s, perSecond(pdf));
    reportMeasure(b, u"pdf floor pages/s"_s, perSecond(floorPdf));
    reportSamples(b, u"pdf time / floor"_s, pdfRatio, 2);
    reportSamples(b, u"screen pages/s"_s, screen, 0);
    reportSamples(b, u"screen floor pages/s"_s, floorScreen, 0);
    // Integer division of the model's bytes by its pages.
    reportMeasure(b, u"page model bytes/page"_s, QString::number(model->memoryUse() / pages));
    reportSamples(b, u"first layout's peak memory growth, KiB/page"_s, layoutGrowth, 1);
    // The size of the PDF left by the last PdfDevice::write run.
    reportMeasure(b, u"pdf bytes/page"_s, QString::number(QFileInfo(pdfPath).size() / pages));
    return 0;
}
