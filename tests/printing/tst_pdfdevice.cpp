// PDF output: real, searchable text in the embedded report font, at the laid-out places;
// a path that cannot be written leaves nothing behind.
#include "layoutfixture.h"

#include "common/moduleerror.h"
#include "printing/pdfdevice.h"
#include "printing/reportline.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Returns the program's standard output decoded as UTF-8. It returns an empty string when the
// program does not finish within 30 seconds, fails to start or exits with a non-zero code, so a
// failing tool shows up as no words found rather than as a hang.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One word from pdftotext's bounding-box output with its top-left corner in PDF points; the right
// and bottom edges are dropped because the checks only look at where text starts.
struct Word
{
    QString text;
    double xMin, yMin;
};

// Collects every <word> element in document order. Coordinates must be unsigned decimals and the
// attributes must come in this order; a word that does not match is skipped silently, so the list
// comes out shorter.
QList<Word> words(const QString &bboxHtml)
{
    QList<Word> out;
    // Static, so the pattern is compiled once. Capture 1 is xMin, capture 2 is yMin and capture 3
    // is the word's text.
    static const QRegularExpression re(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"_s);
    for (auto it = re.globalMatch(bboxHtml); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}
}

class TestPdfDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textIsSearchableInTheEmbeddedFont();
    void unwritablePathLeavesNothing();
};

void TestPdfDevice::textIsSearchableInTheEmbeddedFont()
{
    // The test is skipped rather than failed where the tool is absent; pdffonts, run further down,
    // is not looked up separately.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("poppler-utils not installed");
    LayoutFixture f;
    PageSetup &ps = f.report.pageSetup();
    // A landscape 297 x 210 mm page replaces the fixture's 100 x 100 mm one, while the fixture's
    // 10 mm margins stay.
    ps.paperWidth = 297;
    ps.paperHeight = 210;
    ps.orientation = PageSetup::Orientation::Landscape;
    f.rows.setRows({u"N"_s}, {{u"Relatório"_s}, {u"Emissão"_s}});
    f.report.detail()->setHeight(10);
    // The text box starts 50 mm into the band, so with the 10 mm left margin the word is expected
    // at x = 60 mm.
    auto *t = LayoutFixture::fieldText(f.report.detail(), u"N"_s, 50);
    t->setFont(u"Arial"_s, 10, true);
    f.report.detail()->add<ReportLine>(u"rule"_s)->setFollowsBandWidth(true);
    const PageModelPtr m = f.report.generate();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.pdf"_s);
    PdfDevice::write(*m, path);
    // The folder must hold exactly report.pdf, so writing leaves no temporary or side file next to
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"report.pdf"_s});

    const QList<Word> found = words(run(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s}));
    // Finds the first word with exactly this text. When the word is absent it returns xMin -1,
    // which the "> 0" checks below turn into a failure.
    const auto at = [&](const QString &text) {
        for (const Word &w : found)
            if (w.text == text)
                return w;
        return Word{QString(), -1, -1};
    };
    // 72 points per inch over 25.4 mm per inch gives about 2.835 pt per mm. For example, 60 mm is
    // about 170.1 pt, and the check allows 1.5 pt either way.
    const double ptPerMm = 72 / 25.4;
    // Row one's text sits at x 10 + 50 mm, y 20 mm (its box top; the glyphs a little lower).
    const Word first = at(u"Relatório"_s);
    QVERIFY2(first.xMin > 0, "text not found in the PDF");
    QVERIFY(qAbs(first.xMin - 60 * ptPerMm) < 1.5);
    // 20 mm is about 56.7 pt, so the top may lie from about 56.2 pt up to 22 mm, about 62.4 pt.
    QVERIFY(first.yMin >= 20 * ptPerMm - 0.5 && first.yMin < 22 * ptPerMm);
    QVERIFY(at(u"Emissão"_s).yMin > first.yMin);
    // The fixture's page-footer variable must produce a word "Página" somewhere on the page.
    QVERIFY(at(u"Página"_s).xMin > 0);

    const QString fonts = run(u"pdffonts"_s, {path});
    const QStringList lines = fonts.split(u'\n');
    bool boldEmbedded = false;
    for (const QString &line : lines)
        if (line.contains(u"LiberationSans-Bold"_s)) {
            // The type column can be one or more words, so the emb column is found from the end:
            // emb, sub, uni, object and ID make it the fifth from last.
            const QStringList cols = line.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
            // name type [type] encoding emb sub uni object ID
            boldEmbedded = cols.size() >= 7 && cols.at(cols.size() - 5) == u"yes"_s;
        }
    // On failure the whole pdffonts table is printed.
    QVERIFY2(boldEmbedded, qPrintable(fonts));
    // Qt does not tag subset names, so the size shows it: less than one whole font file.
    QVERIFY(QFileInfo(path).size() < QFileInfo(u"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"_s).size());
}

void TestPdfDevice::unwritablePathLeavesNothing()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, {{u"x"_s}});
    f.report.detail()->setHeight(10);
    const PageModelPtr m = f.report.generate();
    QTemporaryDir dir;
    // A folder standing where the file should go, and a folder that does not exist.
    QVERIFY(QDir(dir.path()).mkdir(u"taken.pdf"_s));
    for (const QString &name : {u"taken.pdf"_s, u"missing/report.pdf"_s}) {
        try {
            PdfDevice::write(*m, dir.filePath(name));
            QFAIL("writing succeeded");
        } catch (const ModuleError &e) {
            QVERIFY2(e.message().contains(u"Não foi possível gravar o arquivo PDF"_s), qPrintable(e.message()));
        }
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"taken.pdf"_s});
    QVERIFY(QDir(dir.filePath(u"taken.pdf"_s)).isEmpty());
}

QTEST_MAIN(TestPdfDevice)
#include "tst_pdfdevice.moc"
