// The report's data for other systems on the fixture database: the JSON beside the rows
// the PDF shows, the workbook read back from its XML (the same under every locale), the
// PDF's outline read back with qpdf (the same whichever way the PDF is written), and bad
// output that must fail clearly and leave an earlier file as it was.
#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/connection.h"
#include "data/decimal.h"
#include "framework/messagedialog.h"
#include "framework/tcf_preview7.h"
#include "framework/tdblookupcombobox.h"
#include "reportengine/pagemodel.h"
#include "reportengine/printerdevice.h"
#include "reportengine/report.h"
#include "reportengine/reportrunner.h"
#include "reportengine/tppviewer.h"
#include "reports/reportdata.h"
#include "reports/reportfixture.h"
#include "reports/reportjsonexport.h"
#include "reports/reportqueries.h"
#include "reports/reportrun.h"
#include "reports/reportxlsxexport.h"
#include "reports/shippingselection.h"
#include "reports/tf_rcontrolepreembarquev2.h"

#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace reportfixture;

namespace {

// Page margin added to every column x below; texts are matched to a column within 0.01 of that
// sum.
constexpr double Margin = 6.35;

// Text x of the table's columns 2 to 8 (review date to net weight), and of the type text.
const double RecordColumns[] = {59.267, 76.729, 116.152, 149.732, 181.437, 198.173, 217.223};
// x of the type text, also offset by Margin.
constexpr double TypeColumn = 1.058;

// An unreadable or missing file reads as an empty array, which the callers' comparisons then
// reject.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On an open failure QVERIFY records the failure and returns from this helper only.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Formats with a dot every three whole digits and a decimal comma. For example 1246.845 with 3
// places: digits "1246.845", whole "1246", the loop inserts a dot at index 1, giving "1.246,845".
// For a sign the loop stops at index 1, so -1234 becomes "-1.234".
QString brazilianNumber(double value, int places)
{
    // With 0 places QString::number gives no point, so the fraction is empty and the whole part is
    // returned alone.
    QString digits = QString::number(value, 'f', places);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    for (qsizetype i = whole.size() - 3; i > (whole.startsWith(u'-') ? 1 : 0); i -= 3)
        whole.insert(i, u'.');
    return fraction.isEmpty() ? whole : whole + u',' + fraction;
}

// A JSON value as the printed report writes it ("-" for none).
QString shown(const QJsonValue &v, const QString &kind)
{
    if (v.isNull())
        return u"-"_s;
    if (kind == u"date"_s)
        return QDate::fromString(v.toString(), Qt::ISODate).toString(u"dd/MM/yyyy"_s);
    if (kind == u"shortDate"_s)
        return QDate::fromString(v.toString(), Qt::ISODate).toString(u"dd/MM/yy"_s);
    if (kind == u"weight"_s)
        return brazilianNumber(v.toDouble(), 3);
    // Any other number prints as a whole number, with its fraction truncated by the qint64 cast.
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}

// One printed table row; columns holds seven texts, in RecordColumns order.
struct Row
{
    QString type;         // "" when the report hides a repeated type
    QStringList columns;  // review date .. net weight
};

// The table rows of `pages` for each product code, in print order, and each page's
// product code.
QMap<QString, QList<Row>> printedRows(const PageModel &pages, QStringList *pageProducts)
{
    // For each page, find the y of the "Produto: " label, take the text at that y and x Margin +
    // 17.772 as the page's product, then group the texts standing at a record column by their y.
    QMap<QString, QList<Row>> out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const QList<PageText> texts = pages.texts(p);
        // Stays -1 when the page has no label, and then product stays empty.
        double productY = -1;
        for (const PageText &t : texts)
            if (t.text == u"Produto: "_s)
                productY = t.box.y();
        QString product;
        for (const PageText &t : texts)
            if (qAbs(t.box.y() - productY) < 0.01 && qAbs(t.box.x() - (Margin + 17.772)) < 0.01)
                product = t.text;
        pageProducts->append(product);
        // Keyed by the exact y, so a QMap yields the rows top to bottom in print order.
        QMap<double, Row> rows;
        for (const PageText &t : texts) {
            for (int c = 0; c < 7; ++c)
                if (qAbs(t.box.x() - (Margin + RecordColumns[c])) < 0.01) {
                    Row &row = rows[t.box.y()];
                    // Resized to seven on each hit, so a row missing some columns still keeps each
                    // text in its own slot.
                    row.columns.resize(7);
                    row.columns[c] = t.text;
                }
        }
        // A type text is kept only where a record row exists at the same y; a second line of the
        // type at another y is dropped.
        for (const PageText &t : texts)
            if (qAbs(t.box.x() - (Margin + TypeColumn)) < 0.01 && rows.contains(t.box.y()))
                rows[t.box.y()].type = t.text;
        // Rows are appended per product, so a product spread over two pages gets the rows of both,
        // in page order.
        out[product] += rows.values();
    }
    return out;
}

// Invalid JSON only logs a warning and yields an empty object, so the caller's checks fail on
// missing values rather than here.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << error.errorString();
    return doc.object();
}

// unzip -p writes one archive member to standard output; a timeout or nonzero exit gives an empty
// array.
QByteArray unzip(const QString &archive, const QString &member)
{
    QProcess p;
    p.start(u"unzip"_s, {u"-p"_s, archive, member});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// One worksheet cell as read from its <c> element.
struct Cell
{
    QString type;   // the "t" attribute: "s" shared string, empty for a number
    int style = 0;
    QString value;  // shared strings already resolved
};

// The cells of one sheet by reference ("A1"), the shared strings resolved.
QMap<QString, Cell> readSheet(const QByteArray &xml, const QStringList &strings)
{
    // ref remembers the last <c> seen, and the <v> that follows fills that cell; a shared-string
    // index beyond the list resolves to an empty string.
    QMap<QString, Cell> cells;
    QXmlStreamReader r(xml);
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c"_s) {
            ref = r.attributes().value(u"r"_s).toString();
            cells[ref] = {r.attributes().value(u"t"_s).toString(), r.attributes().value(u"s"_s).toInt(), {}};
        } else if (r.isStartElement() && r.name() == u"v"_s) {
            const QString v = r.readElementText();
            cells[ref].value = cells[ref].type == u"s"_s ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

QStringList readStrings(const QByteArray &xml)
{
    // Each <si> starts a new entry, and every <t> inside it is appended, so runs of rich text are
    // joined into one string.
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si"_s)
            out.append(QString());
        else if (r.isStartElement() && r.name() == u"t"_s)
            out.last() += r.readElementText();
    }
    return out;
}

// The number format of each cell style index.
QStringList readStyleFormats(const QByteArray &xml)
{
    // Id 0 is named General here; any other id not declared as a numFmt reads as "builtin".
    QMap<int, QString> custom = {{0, u"General"_s}};
    QStringList out;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"numFmt"_s)
            custom[r.attributes().value(u"numFmtId"_s).toInt()] = r.attributes().value(u"formatCode"_s).toString();
        // True on cellXfs' start element and false on its end, so only xf entries inside cellXfs
        // are listed, and a list index equals a cell's s attribute.
        if (r.name() == u"cellXfs"_s)
            inCellXfs = r.isStartElement();
        if (inCellXfs && r.isStartElement() && r.name() == u"xf"_s)
            out.append(custom.value(r.attributes().value(u"numFmtId"_s).toInt(), u"builtin"_s));
    }
    return out;
}

// unzip -Z1 prints one member name per line; empty on failure.
QStringList zipMembers(const QString &archive)
{
    QProcess p;
    p.start(u"unzip"_s, {u"-Z1"_s, archive});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A C locale with a decimal comma, the plant's own: pt_BR.UTF-8 where it is installed,
// else made with localedef into `folder` and found through LOCPATH. Empty when neither works.
QByteArray brazilianLocale(const QString &folder)
{
    // Copied because the next setlocale call may overwrite the string it points to.
    const QByteArray before = std::setlocale(LC_ALL, nullptr);
    // Tries the locale and always restores the one in use before, so probing never leaves the
    // process changed.
    const auto works = [&before] {
        const bool ok = std::setlocale(LC_ALL, "pt_BR.UTF-8") != nullptr;
        std::setlocale(LC_ALL, before.constData());
        return ok;
    };
    if (works())
        return "pt_BR.UTF-8";
    // Builds the locale into folder/pt_BR.UTF-8; LOCPATH then makes the C library look there on
    // the second try.
    if (QProcess::execute(u"localedef"_s, {u"-i"_s, u"pt_BR"_s, u"-f"_s, u"UTF-8"_s, folder + u"/pt_BR.UTF-8"_s}) != 0)
        return {};
    qputenv("LOCPATH", QFile::encodeName(folder));
    return works() ? "pt_BR.UTF-8" : QByteArray();
}

// Each bookmark of a PDF as "title, page, top", depth first, as qpdf reads them.
QStringList outlineOf(const QString &pdf)
{
    // Runs qpdf's JSON output limited to the outlines; a single "unreadable" line on failure makes
    // a comparison fail with a visible value.
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, pdf});
    if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
        return {u"unreadable"_s};
    QStringList out;
    // Depth first: each item prints before its kids, indented two spaces per level, for example "
    // 88 - Alcatra, page 1, top …" under the root line; the top is the fourth element of dest.
    const std::function<void(const QJsonArray &, int)> walk = [&](const QJsonArray &items, int depth) {
        for (const QJsonValue &item : items) {
            out << u"%1%2, page %3, top %4"_s.arg(QString(depth * 2, u' '), item[u"title"_s].toString())
                       .arg(item[u"destpageposfrom1"_s].toInt())
                       .arg(item[u"dest"_s][3].toDouble());
            walk(item[u"kids"_s].toArray(), depth + 1);
        }
    };
    walk(QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object().value(u"outlines"_s).toArray(), 0);
    return out;
}

// Days since 1899-12-30, as spreadsheets keep dates.
QString serial(const QString &isoDate)
{
    // Counts days from the epoch, so each day later adds one to the serial.
    return QString::number(QDate(1899, 12, 30).daysTo(QDate::fromString(isoDate, Qt::ISODate)));
}

} // namespace

// m_run writes reports on the shared connection, while readData() builds ReportData straight from
// the queries so tests can alter it before an export.
class TestReportExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void jsonCarriesWhatThePdfShows();
    void jsonKeepsTheSelectionAndExactNumbers_data();
    void jsonKeepsTheSelectionAndExactNumbers();
    void xlsxReadBackHasTypedCells();
    void xlsxIsTheSameUnderEveryLocale();
    void xlsxCutsTextsLongerThanACell_data();
    void xlsxCutsTextsLongerThanACell();
    void pdfOutlineHasOneBookmarkPerProduct();
    void pdfSavedInsteadOfPrintingIsTheReportsPdf();
    void badDataFailsBeforeAnythingIsWritten_data();
    void badDataFailsBeforeAnythingIsWritten();
    void unwritableOutputKeepsTheEarlierFile_data();
    void unwritableOutputKeepsTheEarlierFile();

private:
    // Writes into saida.<device in lower case>, so each device reuses one file per test; order 0
    // means every order.
    QByteArray write(const QString &device, double order = 0, const QDate &date = QDate(2024, 3, 5));
    ReportData readData();

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<ReportRun> m_run;
};

void TestReportExports::initTestCase()
{
    FormatSettings::current() = FormatSettings::brazilian();
    m_path = create(m_dir.path());
    // No print server: a privileged loopback port where nothing listens.
    qputenv("CUPS_SERVER", "127.0.0.1:1");
    // No test here expects a dialog, so any message fails the running test.
    MessageDialog::setHandler([](QWidget *, QMessageBox::Icon, const QString &text) { QFAIL(qPrintable(text)); });
}

void TestReportExports::init()
{
    m_connection = reportfixture::connect(m_path);
    m_run = std::make_unique<ReportRun>(m_connection.get());
}

void TestReportExports::cleanup()
{
    // Reset before the connection, whose raw pointer the run holds.
    m_run.reset();
    m_connection.reset();
}

QByteArray TestReportExports::write(const QString &device, double order, const QDate &date)
{
    const QString file = m_dir.filePath(u"saida."_s + device.toLower());
    m_run->writeReport({Company, date, China, order}, device, file);
    return readFile(file);
}

ReportData TestReportExports::readData()
{
    ReportQueries queries(m_connection.get());
    const ShippingSelection selection{Company, QDate(2024, 3, 5), China, 0};
    // The key sets are refilled for the selection before the rows are opened, then both are read
    // into ReportData.
    queries.refillKeySets(selection);
    queries.openReportRows(selection);
    return ReportData::read(queries, selection);
}

void TestReportExports::jsonCarriesWhatThePdfShows()
{
    QVERIFY(!write(u"PDF"_s).isEmpty());
    // Kept from the PDF run and compared with the JSON written next.
    const PageModelPtr pages = m_run->runner()->pages();
    const QJsonObject json = parse(write(u"JSON"_s));
    const QJsonArray products = json.value(u"produtos"_s).toArray();
    QCOMPARE(products.size(), 2);

    QStringList pageProducts;
    const QMap<QString, QList<Row>> printed = printedRows(*pages, &pageProducts);
    // Same products in the same order, one group each.
    QStringList jsonProducts;
    for (const QJsonValue &p : products)
        jsonProducts << shown(p[u"codigoProduto"_s], {});
    // A product over two pages is listed once, so the list compares with the JSON's product order.
    pageProducts.removeDuplicates();
    QCOMPARE(pageProducts, jsonProducts);

    // Same records and numbers: the table prints once per order of the product, and a
    // type text shows only where it differs from the previous printed row.
    QString previousType;
    for (const QJsonValue &p : products) {
        QList<Row> expected;
        // The records are repeated once per order of the product; the loop only counts orders.
        for (qsizetype order = 0; order < p[u"pedidos"_s].toArray().size(); ++order) {
            for (const QJsonValue &r : p[u"registros"_s].toArray()) {
                // Line breaks are stored with \r; the printed text has \n.
                const QString type = r[u"descricaoTipo"_s].toString().replace(u'\r', u'\n');
                // previousType carries over between products, so a product whose first type equals
                // the last one printed also shows a blank type.
                expected.append({type == previousType ? QString() : type,
                                 {shown(r[u"revisaoRegistro"_s], u"date"_s), shown(r[u"codigoRastreabilidade"_s], {}),
                                  shown(r[u"naoHabilitado"_s], {}), shown(r[u"habilitado"_s], {}),
                                  shown(r[u"dataProducao"_s], u"shortDate"_s), shown(r[u"volumes"_s], {}),
                                  shown(r[u"pesoLiquido"_s], u"weight"_s)}});
                previousType = type;
            }
        }
        const QList<Row> rows = printed.value(shown(p[u"codigoProduto"_s], {}));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).columns, expected.at(i).columns);
            // A two-line type text may run into the next row's room: its first line is in this row.
            QCOMPARE(rows.at(i).type.section(u'\n', 0, 0), expected.at(i).type.section(u'\n', 0, 0));
        }
        // The group heading's totals.
        const int page = int(pageProducts.indexOf(shown(p[u"codigoProduto"_s], {})));
        QStringList heading;
        for (const PageText &t : pages->texts(page))
            heading << t.text;
        QVERIFY(heading.contains(p[u"descricaoProduto"_s].toString()));
        // Box total with no places and the weight with three, as the heading prints them, for
        // example 1246.845 becomes "1.246,845".
        QVERIFY(heading.contains(brazilianNumber(p[u"quantidadeCaixaTotal"_s].toDouble(), 0)));
        QVERIFY(heading.contains(brazilianNumber(p[u"pesoTotal"_s].toDouble(), 3)));
        QVERIFY(heading.contains(shown(p[u"pedidos"_s][0][u"sequencialPedido"_s], {})));
    }
    const QJsonObject heading = json.value(u"cabecalho"_s).toObject();
    QCOMPARE(heading.value(u"estabelecimento"_s).toString(), u"Frigorífico Teste"_s);
    QCOMPARE(heading.value(u"descricaoDestino"_s).toString(), u"China"_s);
    QCOMPARE(heading.value(u"usuario"_s).toString(), QString::fromLatin1(UserName));
}

void TestReportExports::jsonKeepsTheSelectionAndExactNumbers_data()
{
    QTest::addColumn<double>("order");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QByteArray>("parameters");
    QTest::addColumn<int>("products");
    // The exact text fragment checks key order, four-space indentation and null for order 0, not
    // only the parsed values.
    QTest::addRow("every order") << 0.0 << QDate(2024, 3, 5)
                                 << QByteArray("\"codigoEmpresa\": 1,\n    \"data\": \"2024-03-05\",\n"
                                               "    \"idDestinoAbate\": 10,\n    \"sequencialPedido\": null\n")
                                 << 2;
    QTest::addRow("one order") << 101.0 << QDate(2024, 3, 5) << QByteArray("\"sequencialPedido\": 101\n") << 1;
    // With no orders no products are written, and cabecalho is null.
    QTest::addRow("a day without orders") << 0.0 << QDate(2024, 1, 1) << QByteArray("\"data\": \"2024-01-01\"") << 0;
}

void TestReportExports::jsonKeepsTheSelectionAndExactNumbers()
{
    QFETCH(double, order);
    QFETCH(QDate, date);
    QFETCH(QByteArray, parameters);
    QFETCH(int, products);
    // The device name in lower case is accepted too, and writes the same saida.json.
    const QByteArray text = write(u"json"_s, order, date);
    QVERIFY2(text.contains(parameters), text.constData());
    const QJsonObject json = parse(text);
    QCOMPARE(json.value(u"relatorio"_s).toString(), u"R213 - Relatório Controle Pré Embarque"_s);
    QCOMPARE(json.value(u"versao"_s).toInt(), ReportJsonExport::SchemaVersion);
    QCOMPARE(json.value(u"produtos"_s).toArray().size(), products);
    if (products == 0) {
        QVERIFY(json.value(u"cabecalho"_s).isNull());
        return;
    }
    // Decimal digits as the database holds them, not as binary floating point has them.
    if (order == 0) {
        QVERIFY2(text.contains("\"pesoLiquido\": 1246.845"), text.constData());
        QVERIFY2(text.contains("\"pesoTotal\": 57.745"), text.constData());
    }
}

void TestReportExports::xlsxReadBackHasTypedCells()
{
    const QString file = m_dir.filePath(u"saida.xlsx"_s);
    QVERIFY(!write(u"XLSX"_s).isEmpty());
    const QJsonObject json = parse(write(u"JSON"_s));

    // The workbook must name all three sheets.
    const QByteArray book = unzip(file, u"xl/workbook.xml"_s);
    QVERIFY(book.contains("name=\"Registros\"") && book.contains("name=\"Pedidos\"")
            && book.contains("name=\"Parâmetros\""));
    const QStringList strings = readStrings(unzip(file, u"xl/sharedStrings.xml"_s));
    const QStringList formats = readStyleFormats(unzip(file, u"xl/styles.xml"_s));
    const QByteArray sheetXml = unzip(file, u"xl/worksheets/sheet1.xml"_s);
    const QMap<QString, Cell> cells = readSheet(sheetXml, strings);

    QCOMPARE(cells.value(u"A1"_s).value, u"Código do produto"_s);
    QCOMPARE(cells.value(u"K1"_s).value, u"Peso Líquido"_s);
    // Data rows start under the header and follow the JSON records one row each, without the
    // per-order repetition of the PDF.
    int row = 2;
    for (const QJsonValue &p : json.value(u"produtos"_s).toArray()) {
        for (const QJsonValue &r : p[u"registros"_s].toArray()) {
            const QString n = QString::number(row++);
            auto cell = [&](const char *column) { return cells.value(QString::fromLatin1(column) + n); };
            // An empty t attribute means a number cell; B is a shared string.
            QCOMPARE(cell("A").type, QString());
            QCOMPARE(cell("A").value, shown(p[u"codigoProduto"_s], {}));
            QCOMPARE(cell("B").type, u"s"_s);
            QCOMPARE(cell("B").value, p[u"descricaoProduto"_s].toString());
            QCOMPARE(cell("C").value, shown(r[u"tipoRelatorio"_s], {}));
            // Spaces before each \r and the \r itself become one space, for example "A  \rB"
            // becomes "A B".
            QCOMPARE(cell("D").value, r[u"descricaoTipo"_s].toString().replace(QRegularExpression(u" *\r"_s), u" "_s));
            QCOMPARE(cell("E").type, QString());
            // Dates are stored as serial numbers and shown with the dd/mm/yyyy format.
            QCOMPARE(cell("E").value, serial(r[u"revisaoRegistro"_s].toString()));
            QCOMPARE(formats.value(cell("E").style), u"dd/mm/yyyy"_s);
            QCOMPARE(cell("F").value, r[u"codigoRastreabilidade"_s].toString());
            if (r[u"pesoLiquido"_s].isNull()) {
                // A record without weight leaves K absent or empty.
                QVERIFY(!cells.contains(u"K"_s + n) || cell("K").value.isEmpty());
            } else {
                QCOMPARE(cell("K").type, QString());
                QCOMPARE(cell("K").value.toDouble(), r[u"pesoLiquido"_s].toDouble());
                QCOMPARE(formats.value(cell("K").style), u"#,##0.000"_s);
            }
            if (!r[u"dataProducao"_s].isNull())
                QCOMPARE(cell("I").value, serial(r[u"dataProducao"_s].toString()));
            QCOMPARE(cell("J").value, shown(r[u"volumes"_s], {}));
        }
    }
    QVERIFY(row > 2);
    // No row after the last record.
    QVERIFY(!cells.contains(u"A"_s + QString::number(row)));
    // Header row frozen and filtered; columns sized to their contents.
    QVERIFY(sheetXml.contains("ySplit=\"1\"") && sheetXml.contains("state=\"frozen\""));
    // The filter spans from the header to the last data row, row - 1.
    const QByteArray filter = "<autoFilter ref=\"A1:K" + QByteArray::number(row - 1) + "\"";
    QVERIFY(sheetXml.contains(filter));
    const QRegularExpression col(u"<col min=\"(\\d+)\" max=\"\\d+\" width=\"([\\d.]+)\""_s);
    QMap<int, double> widths;
    for (auto it = col.globalMatch(QString::fromUtf8(sheetXml)); it.hasNext();) {
        const auto m = it.next();
        widths[m.captured(1).toInt()] = m.captured(2).toDouble();
    }
    QCOMPARE(widths.size(), 11);
    // Each width is at least the length of the column's longest shown text, here the product name
    // and "1.246,845".
    QVERIFY(widths.value(2) >= QString(u"Alcatra"_s).size());
    QVERIFY(widths.value(11) >= QString(u"1.246,845"_s).size());

    // The orders sheet: one row per report row with its totals.
    const QMap<QString, Cell> orders = readSheet(unzip(file, u"xl/worksheets/sheet2.xml"_s), strings);
    QCOMPARE(orders.value(u"C1"_s).value, u"Pedido"_s);
    QCOMPARE(orders.value(u"C2"_s).value, u"100"_s);
    // Row 4 of the orders sheet carries the 57.745 total.
    QCOMPARE(orders.value(u"G4"_s).value.toDouble(), 57.745);
}

void TestReportExports::xlsxIsTheSameUnderEveryLocale()
{
    ReportData data = readData();
    // A weight the database kept in binary floating point: the cell is the decimal the
    // report shows.
    const int peso = int(data.relatorio.fields.indexOf(u"PESO"_s));
    QVERIFY(peso >= 0);
    // The weight becomes a long decimal; the orders sheet must still read back 557.445, the three
    // places the report shows.
    data.relatorio.rows[0][peso] = QVariant::fromValue(Decimal::parse(u"557.4450000000004"));

    const QByteArray brazil = brazilianLocale(m_dir.path());
    if (brazil.isEmpty())
        QSKIP("no pt_BR.UTF-8 locale here, and localedef cannot make one (install Debian's locales package)");
    const QByteArray before = std::setlocale(LC_ALL, nullptr);
    // Restores the previous locale on every return, including QSKIP and failed checks.
    const auto restore = qScopeGuard([&before] { std::setlocale(LC_ALL, before.constData()); });
    const QString inC = m_dir.filePath(u"c.xlsx"_s), inBrazil = m_dir.filePath(u"pt_BR.xlsx"_s);
    QVERIFY(std::setlocale(LC_ALL, "C"));
    ReportXlsxExport::write(data, inC);
    QVERIFY(std::setlocale(LC_ALL, brazil.constData()));
    // Checks that the locale really changes printf, else the two files would prove nothing.
    char probe[8];
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    QCOMPARE(QByteArray(probe), QByteArray("0,5"));  // printf's numbers have a decimal comma here
    ReportXlsxExport::write(data, inBrazil);
    // Restored before reading back, so the comparisons below run in the previous locale.
    std::setlocale(LC_ALL, before.constData());

    // Every part byte for byte, but the time the document was made.
    const QStringList members = zipMembers(inC);
    QVERIFY(members.contains(u"xl/worksheets/sheet1.xml"_s) && members.contains(u"xl/styles.xml"_s));
    QCOMPARE(zipMembers(inBrazil), members);
    for (const QString &member : members)
        if (member != u"docProps/core.xml"_s)
            QVERIFY2(unzip(inBrazil, member) == unzip(inC, member), qPrintable(member));

    // The numbers read back: weights with their three places, widths and margins.
    const QStringList strings = readStrings(unzip(inBrazil, u"xl/sharedStrings.xml"_s));
    const QMap<QString, Cell> orders = readSheet(unzip(inBrazil, u"xl/worksheets/sheet2.xml"_s), strings);
    QCOMPARE(orders.value(u"E1"_s).value, u"Peso"_s);
    bool ok = false;
    QCOMPARE(orders.value(u"E2"_s).value.toDouble(&ok), 557.445);
    QVERIFY(ok);
    const QByteArray sheet = unzip(inBrazil, u"xl/worksheets/sheet1.xml"_s);
    QVERIFY(sheet.contains("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\""));
    // Finds a width or <v> value written with a decimal comma, such as width="12,5" or <v>57,745.
    const QRegularExpression badNumber(u"(width|<v)[=>]\"?[0-9]+,[0-9]"_s);
    QVERIFY(!badNumber.match(QString::fromUtf8(sheet)).hasMatch());
}

void TestReportExports::xlsxCutsTextsLongerThanACell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    const qsizetype limit = ReportXlsxExport::CellLimit;
    QTest::addRow("at the limit") << QString(limit, u'x') << QString(limit, u'x');
    // One over the limit keeps limit - 1 characters plus "…", limit characters in all.
    QTest::addRow("one over") << QString(limit + 1, u'x') << QString(limit - 1, u'x') + u'…';
    QTest::addRow("a megabyte") << QString(1 << 20, u'x') << QString(limit - 1, u'x') + u'…';
    // A character outside the basic plane is never cut in half.
    QTest::addRow("a pair of halves at the cut") << QString(limit - 2, u'x') + u"😀"_s + QString(10, u'y')
                                                 << QString(limit - 2, u'x') + u'…';
}

void TestReportExports::xlsxCutsTextsLongerThanACell()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    ReportData data = readData();
    const int code = int(data.registroFields.indexOf(u"CODIGO_RASTREABILIDADE"_s));
    QVERIFY(code >= 0);
    // The long text replaces the first record's traceability code, cell F2.
    data.produtos[0].registros.rows[0][code] = text;
    const QString file = m_dir.filePath(u"longo.xlsx"_s);
    // The test expects write() to return 0 when the text fits and 1 when one text was cut.
    QCOMPARE(ReportXlsxExport::write(data, file), text == written ? 0 : 1);
    const QStringList strings = readStrings(unzip(file, u"xl/sharedStrings.xml"_s));
    const QMap<QString, Cell> cells = readSheet(unzip(file, u"xl/worksheets/sheet1.xml"_s), strings);
    QCOMPARE(cells.value(u"F1"_s).value, u"No. Código de Rastreabilidade"_s);
    // Lengths first, so a mismatch reports two numbers; QVERIFY then compares without printing
    // megabyte strings.
    QCOMPARE(cells.value(u"F2"_s).value.size(), written.size());
    QVERIFY(cells.value(u"F2"_s).value == written);
}

void TestReportExports::pdfOutlineHasOneBookmarkPerProduct()
{
    const QString file = m_dir.filePath(u"saida.pdf"_s);
    QVERIFY(!write(u"PDF"_s).isEmpty());
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, u"--json-key=pages"_s, file});
    QVERIFY2(qpdf.waitForFinished(30000) && qpdf.exitCode() == 0, qpdf.readAllStandardError().constData());
    const QJsonObject info = parse(qpdf.readAllStandardOutput());
    // pages and outlines come from one qpdf call.
    QCOMPARE(info.value(u"pages"_s).toArray().size(), 3);
    const QJsonArray outlines = info.value(u"outlines"_s).toArray();
    QCOMPARE(outlines.size(), 1);
    QCOMPARE(outlines[0][u"title"_s].toString(), u"R213 - Relatório Controle Pré Embarque"_s);
    QCOMPARE(outlines[0][u"destpageposfrom1"_s].toInt(), 1);
    const QJsonArray kids = outlines[0][u"kids"_s].toArray();
    QCOMPARE(kids.size(), 2);
    QCOMPARE(kids[0][u"title"_s].toString(), u"88 - Alcatra"_s);
    QCOMPARE(kids[0][u"destpageposfrom1"_s].toInt(), 1);
    QCOMPARE(kids[1][u"title"_s].toString(), u"77 - Picanha"_s);
    // Picanha's bookmark points to page 2 because Alcatra fills page 1.
    QCOMPARE(kids[1][u"destpageposfrom1"_s].toInt(), 2);

    // A day without orders: the root alone, on the blank page.
    m_run->writeReport({Company, QDate(2024, 1, 1), China, 0}, u"PDF"_s, file);
    qpdf.start(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, file});
    QVERIFY(qpdf.waitForFinished(30000) && qpdf.exitCode() == 0);
    const QJsonArray empty = parse(qpdf.readAllStandardOutput()).value(u"outlines"_s).toArray();
    QCOMPARE(empty.size(), 1);
    QVERIFY(empty[0][u"kids"_s].toArray().isEmpty());
}

void TestReportExports::pdfSavedInsteadOfPrintingIsTheReportsPdf()
{
    const QString written = m_dir.filePath(u"saida.pdf"_s);
    QVERIFY(!write(u"PDF"_s).isEmpty());
    const QStringList outline = outlineOf(written);
    // The root plus one line per product.
    QCOMPARE(outline.size(), 3);
    QCOMPARE(outline.value(1).section(u',', 0, 0), u"  88 - Alcatra"_s);

    // With no printer, the person answers "Salvar em PDF..." with these files.
    QString saveAs;
    // saveAs is captured by reference, so setting it before each click chooses where that print is
    // saved; the guard clears the hook on any return.
    PrinterDevice::setNoPrinterHook([&saveAs](QWidget *, const QString &) { return saveAs; });
    const auto noHook = qScopeGuard([] { PrinterDevice::setNoPrinterHook({}); });
    TF_RControlePreEmbarqueV2 form(nullptr, m_connection.get());
    form.show();
    form.cxDateEditData()->setDate(QDate(2024, 3, 5));
    form.DBLookupComboBox1()->setKeyValue(China);

    // The report window's print button.
    saveAs = m_dir.filePath(u"janela.pdf"_s);
    QTest::mouseClick(form.B_Imprime(), Qt::LeftButton);
    // Printing from the window must give a PDF with the same bookmarks, pages and tops as writing
    // it directly.
    QCOMPARE(outlineOf(saveAs), outline);

    // The preview's print button.
    saveAs = m_dir.filePath(u"visualizacao.pdf"_s);
    // As in the preview test, this timer runs inside the preview opened by the click below, prints
    // from it and closes it.
    QTimer::singleShot(0, this, [] {
        TCF_Preview7 *preview = CF_Preview7;
        QVERIFY(preview);
        QTRY_VERIFY(preview->ppViewer1()->pagesComplete());
        QTest::mouseClick(preview->B_Imprime(), Qt::LeftButton);
        QTest::mouseClick(preview->B_Sair(), Qt::LeftButton);
    });
    // Closes the preview after 20 seconds if the first timer failed, so the click can return.
    QTimer::singleShot(20000, this, [] {
        if (CF_Preview7)
            CF_Preview7->close();
    });
    QTest::mouseClick(form.B_Visualiza(), Qt::LeftButton);
    QTRY_VERIFY(!CF_Preview7);
    QCOMPARE(outlineOf(saveAs), outline);
}

void TestReportExports::badDataFailsBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("column");   // removed from the report rows
    QTest::addColumn<QString>("peso");     // replaces the first record's net weight
    QTest::addColumn<QString>("message");
    QTest::addRow("json, column missing") << u"JSON"_s << u"PESO_TOTAL"_s << QString()
                                          << u"A coluna PESO_TOTAL do mapeamento"_s;
    QTest::addRow("xlsx, column missing") << u"XLSX"_s << u"CODIGO_PRODUTO"_s << QString()
                                          << u"A coluna CODIGO_PRODUTO do mapeamento"_s;
    QTest::addRow("json, weight not a number") << u"JSON"_s << QString() << u"12 kg"_s
                                               << u"Valor inválido na coluna PESO_LIQUIDO: \"12 kg\""_s;
    QTest::addRow("xlsx, weight not a number") << u"XLSX"_s << QString() << u"1.2.3"_s
                                               << u"Valor inválido na coluna PESO_LIQUIDO: \"1.2.3\""_s;
}

void TestReportExports::badDataFailsBeforeAnythingIsWritten()
{
    QFETCH(QString, device);
    QFETCH(QString, column);
    QFETCH(QString, peso);
    QFETCH(QString, message);
    ReportData data = readData();
    if (!column.isEmpty()) {
        const qsizetype at = data.relatorio.fields.indexOf(column);
        QVERIFY(at >= 0);
        // The field is removed from the names and from every row, so the remaining columns keep
        // their indexes aligned.
        data.relatorio.fields.removeAt(at);
        for (QVariantList &row : data.relatorio.rows)
            row.removeAt(at);
    }
    if (!peso.isEmpty())
        data.produtos[0].registros.rows[0][int(data.registroFields.indexOf(u"PESO_LIQUIDO"_s))] = peso;
    const QString file = m_dir.filePath(u"anterior."_s + device.toLower());
    // Written first, so the checks below can see that a refused export left it untouched.
    writeFile(file, "earlier export");
    try {
        if (device == u"JSON"_s)
            ReportJsonExport::write(data, file);
        else
            ReportXlsxExport::write(data, file);
        QFAIL("no error");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    QCOMPARE(readFile(file), QByteArray("earlier export"));
    // Exactly one file starts with this name, so the failed export left no other file beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({QFileInfo(file).fileName() + u"*"_s}, QDir::Files).size(), 1);
}

void TestReportExports::unwritableOutputKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("message");
    // Each device is tried against a missing folder and a full disk, six rows in all.
    for (const QString &device : {u"JSON"_s, u"XLSX"_s, u"PDF"_s}) {
        QTest::addRow("%s, folder missing", qPrintable(device))
            << device << false << u"Não foi possível gravar o arquivo %1 \""_s.arg(device);
        QTest::addRow("%s, disk full", qPrintable(device))
            << device << true << u"Não foi possível gravar o arquivo %1 \""_s.arg(device);
    }
}

void TestReportExports::unwritableOutputKeepsTheEarlierFile()
{
    QFETCH(QString, device);
    QFETCH(bool, fullDisk);
    QFETCH(QString, message);
    // Never created, so writing into it fails.
    QString folder = m_dir.filePath(u"sem-pasta"_s);
    QString mounted;
    // Unmounts the tmpfs on every return, including QSKIP and failed checks.
    auto unmount = qScopeGuard([&mounted] {
        if (!mounted.isEmpty())
            QProcess::execute(u"umount"_s, {mounted});
    });
    QString earlier;
    if (fullDisk) {
        // A small file system of its own, filled up after the earlier file was written.
        folder = m_dir.filePath(u"cheio"_s);
        QVERIFY(QDir().mkpath(folder));
        // Mounting needs privileges; without them the row is skipped.
        if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"tmpfs"_s, folder}) != 0)
            QSKIP("a small tmpfs cannot be mounted here");
        mounted = folder;
        earlier = folder + u"/relatorio."_s + device.toLower();
        writeFile(earlier, "earlier export");
        // Filled after the earlier file, in unbuffered 4096-byte writes until a write fails.
        QFile filler(folder + u"/enchimento"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {
        }
    }
    // With a full disk this is the earlier file's own name, so the failed run must leave that file
    // intact.
    const QString file = folder + u"/relatorio."_s + device.toLower();
    try {
        m_run->writeReport({Company, QDate(2024, 3, 5), China, 0}, device, file);
        QFAIL("no error");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
    }
    if (fullDisk) {
        QCOMPARE(readFile(earlier), QByteArray("earlier export"));
        // Only the earlier file and the filler remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    } else {
        // The failed write must not create the missing folder.
        QVERIFY(!QFile::exists(folder));
    }
}

QTEST_MAIN(TestReportExports)
#include "tst_reportexports.moc"
