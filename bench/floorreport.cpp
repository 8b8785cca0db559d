// Bare statements, then the report's pages drawn from their rows with plain QPainter calls.
#include "floorreport.h"

#include "benchreport.h"
#include "common/moduleerror.h"
#include "plantdb/plantsession.h"

#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSet>
#include <cmath>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the SQL text of one report statement from the directory PE_REPORT_SQL_DIR, as UTF-8; a
// file that cannot be opened throws ModuleError naming the path. For example, "q_relatorio" is
// read from that directory's q_relatorio.sql.
QString statementText(const char *name)
{
    QFile f(QString::fromUtf8(PE_REPORT_SQL_DIR) + u"/"_s + QString::fromLatin1(name) + u".sql"_s);
    if (!f.open(QIODevice::ReadOnly))
        throw ModuleError(u"Cannot read "_s + f.fileName());
    return QString::fromUtf8(f.readAll());
}

// Page geometry of the report, in millimetres.
constexpr double kMargin = 6.35;
// An A4 landscape page, in millimetres, measured from the paper's edge, since the writer is given
// no margins.
constexpr double kPageW = 297, kPageH = 210;
// Heights of the page's bands: page header, product heading, one record row, the closing rule
// under a product's table, and the page footer.
constexpr double kHeader = 24.871, kGroupHeader = 29.369, kRow = 4.233, kGroupFooter = 1.588, kFooter = 4.498;
constexpr double kTable = 283.03;
// A rule 0.75 pt wide, in millimetres: 0.75 × 25.4 / 72 ≈ 0.265 mm.
constexpr double kRule = 0.75 * 25.4 / 72;  // mm
// At the writer's 1200 dpi, 1200 / 25.4 ≈ 47.24 device pixels per millimetre; every millimetre
// coordinate is multiplied by this just before it reaches the painter.
constexpr double kPx = 1200 / 25.4;        // device pixels per mm
// X offsets from the left margin of the 11 vertical rules drawn on each record row.
const double kRules[] = {0, 57.679, 75.936, 114.829, 148.409, 180.401, 197.334, 216.12, 238.919, 258.498, 282.84};

// One value column of a record row: the record column it shows (looked up in upper case), its x
// offset from the margin, its width and its alignment.
struct Cell
{
    const char16_t *field;
    double x, w;
    Qt::Alignment align;
};
// Seven value columns; the record type in the first column is drawn separately, and the last two
// heading columns get no value.
const Cell kCells[] = {{u"REVISAO_REGISTRO", 59.267, 15.301, Qt::AlignHCenter},
                       {u"CODIGO_RASTREABILIDADE", 76.729, 35.922, Qt::AlignRight},
                       {u"NAO_HABILITADO", 116.152, 30.351, Qt::AlignHCenter},
                       {u"HABILITADO", 149.732, 29.154, Qt::AlignHCenter},
                       {u"DATA_PRODUCAO", 181.437, 14.575, Qt::AlignHCenter},
                       {u"VOLUMES", 198.173, 16.611, Qt::AlignRight},
                       {u"PESO_LIQUIDO", 217.223, 19.724, Qt::AlignRight}};
// The ten column headings, with '\n' between lines; kHeadingX gives their 11 edges, so heading c
// spans kHeadingX[c] to kHeadingX[c + 1].
const QStringList kHeadings = {u"Registros Analisados"_s, u"Revisão do\nRegistro"_s,
                               u"No. Código de\nRastreabilidade"_s, u"Animais / Meias\nCarcaças\nDesclassificadas"_s,
                               u"Animais / Meias\nCarcaças\nHabilitadas"_s, u"Data de\nProdução"_s, u"No. de\nVolumes"_s,
                               u"Peso Líquido"_s, u"Resultado\nConferência"_s, u"Rubrica Resp.\nRevisão"_s};
const double kHeadingX[] = {0, 57.515, 75.89, 114.883, 148.21, 179.855, 197.34, 216.367, 238.782, 258.603, 283.253};

// A font with its metrics measured on the PDF device, so text widths match what is drawn; ascent
// and lineHeight are already converted to millimetres.
struct Font
{
    QFont font;
    double ascent;      // mm
    double lineHeight;  // mm
    QFontMetricsF metrics;
};

Font makeFont(double points, bool bold, QPaintDevice *device)
{
    QFont font(u"Liberation Sans"_s);
    font.setPointSizeF(points);
    font.setBold(bold);
    QFontMetricsF m(font, device);
    return {font, m.ascent() / kPx, m.lineSpacing() / kPx, m};
}

// Draws one page element after another, in millimetres.
class Sheet
{
public:
    explicit Sheet(QPainter &painter) : m_p(painter) {}

    void text(const Font &f, double x, double y, double w, const QString &s, Qt::Alignment align = Qt::AlignLeft)
    {
        if (s.isEmpty())
            return;
        // The font is set only when it changes, compared by address, so each Font must stay at one
        // address while this Sheet draws with it.
        if (m_font != &f) {
            m_p.setFont(f.font);
            m_font = &f;
        }
        // Set on every call because line() and box() leave their own pen behind.
        m_p.setPen(Qt::black);
        double baseline = y + f.ascent;
        for (const QString &line : s.split(u'\n')) {
            double dx = 0;
            if (align != Qt::AlignLeft) {
                const double slack = w - f.metrics.horizontalAdvance(line) / kPx;
                dx = align == Qt::AlignHCenter ? slack / 2 : slack;
            }
            m_p.drawText(QPointF((x + dx) * kPx, baseline * kPx), line);
            baseline += f.lineHeight;
        }
    }
    // Flat caps keep a rule from reaching past its end points by half its width.
    void line(double x1, double y1, double x2, double y2, const QColor &color = Qt::black)
    {
        QPen pen(color, kRule * kPx);
        pen.setCapStyle(Qt::FlatCap);
        m_p.setPen(pen);
        m_p.drawLine(QPointF(x1 * kPx, y1 * kPx), QPointF(x2 * kPx, y2 * kPx));
    }
    void box(double x, double y, double w, double h, const QColor &fill, const QColor &outline = Qt::black)
    {
        const QRectF r(x * kPx, y * kPx, w * kPx, h * kPx);
        m_p.fillRect(r, fill);
        m_p.setPen(QPen(outline, kRule * kPx));
        // Without clearing the brush, drawRect would fill the rectangle again with whatever brush
        // was set.
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(r);
    }

private:
    QPainter &m_p;
    const Font *m_font = nullptr;
};

// Turns a text beginning "yyyy-mm-dd" into "dd/mm/yyyy" by character positions; anything shorter
// than ten characters, the empty text included, comes back unchanged.
QString isoDateToShown(const QString &iso)
{
    return iso.size() >= 10 ? iso.mid(8, 2) + u'/' + iso.mid(5, 2) + u'/' + iso.left(4) : iso;
}

} // namespace

// Each session statement goes through runStatement, so a failing one throws ModuleError. The
// selection keys are in lower case because runStatement lowers bound parameter names before
// looking them up; the day's dd/mm/yyyy date is rebound as "yyyy-MM-dd 00:00:00".
FloorReport::FloorReport(const QString &path, const Day &day) : m_day(day)
{
    sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    plantdb::prepareSession(m_db, path, u"demo"_s, qEnvironmentVariable("PREEMBARQUE_PASSWORD"));
    runStatement(u"select kerva_set_role(:senha)"_s, {{u"senha"_s, qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD")}});
    runStatement(u"select kerva_set_nls_parameters()"_s, {});
    runStatement(u"select kerva_set_empresa(:e)"_s, {{u"e"_s, day.company}});
    m_insereOP = statementText("q_insereop");
    m_insereRA = statementText("q_insereregistroabate");
    m_relatorio = statementText("q_relatorio");
    m_registros = statementText("q_registros");
    m_selection = {{u"codigo_empresa"_s, day.company},
                   {u"data"_s, QDate::fromString(day.date, u"dd/MM/yyyy"_s).toString(u"yyyy-MM-dd 00:00:00"_s)},
                   {u"id_destino_abate"_s, day.destination},
                   {u"sequencial_pedido"_s, 0}};
}

FloorReport::~FloorReport()
{
    sqlite3_close(m_db);
}

// Every statement of the text in turn, parameters bound by name without case, every
// column of every row read as text.
FloorReport::Result FloorReport::runStatement(const QString &sql, const QHash<QString, QVariant> &params)
{
    Result result;
    // Kept alive for the whole loop: tail points into this buffer.
    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    // sqlite3_prepare_v2 compiles only the first statement and moves tail past it, so this walks
    // every statement of the text in turn.
    while (tail && *tail) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, -1, &stmt, &tail) != SQLITE_OK)
            throw ModuleError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // A remainder of only whitespace or comments prepares to a null statement; tail has still
        // moved, so the loop goes on.
        if (!stmt)
            continue;
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            // Drops the prefix character and lowers the rest, so ":SENHA" finds "senha". A name
            // absent from params gives an invalid QVariant, which is not a string and so binds as
            // 0.0; numbers always bind as doubles.
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i)).mid(1).toLower();
            const QVariant v = params.value(name);
            // SQLITE_TRANSIENT makes SQLite copy the text, since the UTF-8 buffer is a temporary
            // that dies at the end of this statement.
            if (v.typeId() == QMetaType::QString)
                sqlite3_bind_text(stmt, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_double(stmt, i, v.toDouble());
        }
        // Column names go in upper case. All statements share one map and one row list, so a name
        // repeated in a later statement takes that statement's index.
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c)
            result.columns.insert(QString::fromUtf8(sqlite3_column_name(stmt, c)).toUpper(), c);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
            result.rows.append(row);
        }
        // Finalized before the error check so a failing statement is not left open when the
        // exception leaves.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw ModuleError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    return result;
}

// Order matters: the two key-set statements fill what the report statement then reads. The column
// map is kept to find AGRUPAMENTO and the heading fields.
void FloorReport::selectRows()
{
    runStatement(m_insereOP, m_selection);
    runStatement(m_insereRA, {});
    Result rows = runStatement(m_relatorio, m_selection);
    m_rowColumns = rows.columns;
    m_rows = std::move(rows.rows);
}

// Times only the rows and the first row's records; the product key is bound as a double, like
// every number in runStatement.
double FloorReport::statementsToFirstPage()
{
    Stopwatch clock;
    selectRows();
    if (!m_rows.isEmpty())
        runStatement(m_registros, {{u"sequencial_produto"_s, m_rows.first().at(m_rowColumns.value(u"AGRUPAMENTO"_s)).toDouble()}});
    return clock.seconds();
}

// Records are fetched once per distinct product, and the cache is cleared first so a second run
// fetches them again. Every fetch runs the same statement, so the last column map serves all of
// them.
FloorReport::Times FloorReport::run(const QString &pdf)
{
    Times t;
    Stopwatch clock;
    selectRows();
    m_records.clear();
    const int group = m_rowColumns.value(u"AGRUPAMENTO"_s);
    for (const QStringList &row : std::as_const(m_rows)) {
        const QString product = row.at(group);
        if (m_records.contains(product))
            continue;
        Result records = runStatement(m_registros, {{u"sequencial_produto"_s, product.toDouble()}});
        m_recordColumns = records.columns;
        m_records.insert(product, std::move(records.rows));
    }
    t.statements = clock.seconds();
    t.drawing = draw(pdf);
    return t;
}

double FloorReport::draw(const QString &path)
{
    Stopwatch clock;
    QPdfWriter writer(path);
    // 1200 dpi matches kPx, and zero margins put the painter's origin at the paper's corner.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    const Font bold12 = makeFont(12, true, &writer), plain10 = makeFont(10, false, &writer);
    const Font bold10 = makeFont(10, true, &writer), plain8 = makeFont(8, false, &writer);
    // A column missing from the map gives -1.
    const auto col = [](const QHash<QString, int> &columns, const char16_t *name) {
        return columns.value(QString::fromUtf16(name), -1);
    };
    const int group = col(m_rowColumns, u"AGRUPAMENTO");
    // 210 − 6.35 − 4.498 = 199.152 mm, the lowest point a row may reach.
    const double bodyBottom = kPageH - kMargin - kFooter;
    const QDateTime printed = QDateTime::currentDateTime();

    // Twice: the pages are counted first, for "Página n de m".
    for (const bool drawing : {false, true}) {
        // The painter is begun only in the second pass, and the first pass calls no drawing, only
        // moving y and page, so both passes break pages at the same rows and m_pages from the
        // first feeds the footers of the second.
        QPainter painter;
        if (drawing) {
            painter.begin(&writer);
            painter.setRenderHint(QPainter::Antialiasing);
        }
        Sheet pen(painter);
        int page = 0;
        double y = 0;
        QString oldType;
        // The current report row; header and footer read establishment, product and user from it,
        // so a page broken mid-table carries the row being drawn.
        const QStringList *heading = nullptr;
        const auto footer = [&] {
            if (!drawing)
                return;
            const double top = kPageH - kMargin - kFooter, x = kMargin;
            pen.line(x, top + kRule / 2, x + 284.3, top + kRule / 2);
            const double ty = top + 0.794;
            pen.text(plain8, x, ty, 26.374, u"DORVELTA Software"_s);
            pen.text(plain8, x + 98.046, ty, 10.583, u"Usuário:"_s, Qt::AlignRight);
            pen.text(plain8, x + 109.423, ty, 46.038, heading->at(col(m_rowColumns, u"USUARIO")));
            pen.text(plain8, x + 231.781, ty, 11.642, u"Emissão:"_s);
            pen.text(plain8, x + 244.74, ty, 22.225, printed.toString(u"dd/MM/yyyy hh:mm"_s));
            pen.text(plain8, x + 271.257, ty, 11.113, u"Página %1 de %2"_s.arg(page).arg(m_pages), Qt::AlignRight);
        };
        // The first page already exists in the writer, so only later pages close the previous one
        // with its footer and start a new one. The header and product heading are repeated on
        // every page, leaving y at 6.35 + 24.871 + 29.369 = 60.59 mm.
        const auto newPage = [&] {
            if (page > 0) {
                footer();
                if (drawing)
                    writer.newPage();
            }
            ++page;
            y = kMargin;
            const QStringList &r = *heading;
            const double x = kMargin + 0.508, w = 282.957;
            if (drawing) {
                pen.text(bold12, x, y + 3.175, w, r.at(col(m_rowColumns, u"ESTABELECIMENTO")), Qt::AlignHCenter);
                pen.text(plain10, x, y + 7.96, w, r.at(col(m_rowColumns, u"LOCALIZACAO")), Qt::AlignHCenter);
                pen.text(plain10, x, y + 12.481, w, r.at(col(m_rowColumns, u"SIF")), Qt::AlignHCenter);
                pen.text(plain10, x, y + 18.528, w,
                         u"RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA "_s
                             + r.at(col(m_rowColumns, u"TITULO_RELATORIO")),
                         Qt::AlignHCenter);
            }
            y += kHeader;
            if (drawing) {
                const double l = kMargin;
                pen.box(l, y + 0.749, kTable, 5.292, QColor(0xc0, 0xc0, 0xc0));
                // Centres a 4.233 mm text line in a 5.292 mm box: it starts 0.53 mm below the
                // box's top.
                const double t1 = y + 0.749 + (5.292 - 4.233) / 2;
                pen.text(bold10, l + 1.588, t1, 15.344, u"Produto: "_s, Qt::AlignRight);
                pen.text(bold10, l + 17.772, t1, 17.788, r.at(col(m_rowColumns, u"CODIGO_PRODUTO")));
                pen.text(bold10, l + 36.788, t1, 231.55, r.at(col(m_rowColumns, u"DESCRICAO_PRODUTO")));
                pen.box(l, y + 5.776, kTable, 5.292, Qt::white);
                const double t2 = y + 5.776 + (5.292 - 4.233) / 2;
                pen.text(plain10, l + 1.323, t2, 15.344, u"Volume: "_s, Qt::AlignRight);
                pen.text(plain10, l + 17.84, t2, 17.788, r.at(col(m_rowColumns, u"QUANTIDADE_CAIXA_TOTAL")));
                pen.text(plain10, l + 77.334, t2, 8.995, u"Peso:"_s);
                pen.text(plain10, l + 87.357, t2, 22.49, r.at(col(m_rowColumns, u"PESO_TOTAL")));
                pen.box(l, y + 10.561, kTable, 5.533, Qt::white);
                const double t3 = y + 10.561 + (5.533 - 4.233) / 2;
                pen.text(plain10, l + 1.323, t3, 15.344, u"Pedido:"_s, Qt::AlignRight);
                pen.text(plain10, l + 17.78, t3, 17.788, r.at(col(m_rowColumns, u"SEQUENCIAL_PEDIDO")));
                for (int c = 0; c < 10; ++c) {
                    const double bx = l + kHeadingX[c], bw = kHeadingX[c + 1] - kHeadingX[c];
                    pen.box(bx, y + 15.754, bw, 13.881, Qt::white);
                    // A three-line heading is 3 × 4.233 = 12.699 mm high, so it starts (13.881 −
                    // 12.699) / 2 ≈ 0.59 mm below the box's top.
                    const double h = double(kHeadings.at(c).count(u'\n') + 1) * 4.233;
                    pen.text(plain10, bx, y + 15.754 + (13.881 - h) / 2, bw, kHeadings.at(c), Qt::AlignHCenter);
                }
            }
            y += kGroupHeader;
        };

        QString product;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const QStringList &row = m_rows.at(i);
            heading = &row;
            // A new product always starts a page; each report row then draws every record of its
            // product.
            if (row.at(group) != product) {
                product = row.at(group);
                newPage();
            }
            const double tableTop = y;
            const int tablePage = page;
            for (const QStringList &rec : m_records.value(product)) {
                // The 1e-6 absorbs rounding. From y = 60.59, 32 rows end at 196.046; a 33rd would
                // end at 200.279 > 199.152, so it moves to the next page.
                if (y + kRow > bodyBottom + 1e-6)
                    newPage();
                const QString type = rec.at(col(m_recordColumns, u"DESCRICAO_TIPO"));
                // The type is shown only when it differs from the previous record's, across page
                // and product breaks too; oldType resets only per pass.
                const bool shown = type != oldType;
                oldType = type;
                if (drawing) {
                    const double l = kMargin;
                    if (shown)
                        pen.text(plain8, l + 1.058, y + 0.508, 52.917, QString(type).replace(u'\r', u'\n'));
                    for (const Cell &c : kCells) {
                        QString value = rec.at(col(m_recordColumns, c.field));
                        if (c.field == std::u16string_view(u"REVISAO_REGISTRO"))
                            value = isoDateToShown(value);
                        pen.text(plain8, l + c.x, y + 0.508, c.w, value, c.align);
                    }
                    for (const double x : kRules)
                        pen.line(l + x + kRule / 2, y, l + x + kRule / 2, y + kRow);
                    // Under a shown type the top rule crosses the whole table; otherwise it starts
                    // at 58.08 mm and runs 224.78 mm, leaving the type column open.
                    const double sx = shown ? 0 : 58.08;
                    pen.line(l + sx, y + 0.265 + kRule / 2, l + sx + (shown ? kTable : 224.78), y + 0.265 + kRule / 2);
                    // A white box with a white outline, from 283.259 mm past the table's right
                    // edge, painted over whatever was drawn there.
                    pen.box(l + 283.259, y, 34.767, 1.855, Qt::white, Qt::white);
                }
                y += kRow;
            }
            // A table that stays on one page takes at least 5.292 mm, even with no records.
            if (page == tablePage)
                y = std::max(y, tableTop + 5.292);
            // The product's table closes at the last row or before a different product, breaking
            // the page first if its closing band would not fit.
            const bool groupEnds = i + 1 == m_rows.size() || m_rows.at(i + 1).at(group) != product;
            if (groupEnds) {
                if (y + kGroupFooter > bodyBottom + 1e-6)
                    newPage();
                if (drawing)
                    pen.line(kMargin, y + kRule / 2, kMargin + kTable, y + kRule / 2);
                y += kGroupFooter;
            }
        }
        // Only the last page's footer is left to draw; with no rows there is no page and m_pages
        // is 0.
        if (page > 0)
            footer();
        m_pages = page;
        if (drawing)
            painter.end();
    }
    return clock.seconds();
}
