// The screen viewer's progressive layout: the first page shows before the page count is
// known, the other pages follow on the event loop, a page not laid out yet is waited for,
// printed and written pages carry the final count, and a failure or a viewer that goes
// stops the layout.
#include "layoutfixture.h"

#include "common/moduleerror.h"
#include "reportengine/printerdevice.h"
#include "reportengine/progressivelayout.h"
#include "reportengine/reportgroup.h"
#include "reportengine/reportsubreport.h"
#include "reportengine/tppviewer.h"

#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Rows that fail once `failAt` rows were read.
class FailingPipeline : public MemoryPipeline
{
public:
    int failAt = -1;
    void next() override
    {
        MemoryPipeline::next();
        if (position() == failAt)
            throw ModuleError(u"ORA-03113: fim de arquivo no canal de comunicação"_s);
    }
};

// Some twenty pages: a group per five rows, each on a new page; each row runs a sub-report
// of three records that breaks across pages; a footer with "Página n de m" and a text
// that keeps its distance to it.
struct ProgressiveReport : LayoutFixture
{
    FailingPipeline main;
    MemoryPipeline records;
    int detailPrints = 0;

    ProgressiveReport()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 40; ++i)
            rows << QVariantList{i / 5, u"linha %1"_s.arg(i)};
        main.setRows({u"G"_s, u"N"_s}, rows);
        report.setPipeline(&main);
        ReportGroup *g = report.addGroup(u"G"_s);
        g->setNewPage(true);
        g->setReprintHeader(true);
        g->header()->setHeight(6);
        fieldText(g->header(), u"G"_s);
        ReportBand *detail = report.detail();
        detail->setHeight(5);
        detail->setGrowing(true);
        fieldText(detail, u"N"_s);
        auto *sub = detail->add<ReportSubReport>(u"sub"_s);
        sub->setGeometry(0, 5, 80, 5);
        records.setRows({u"R"_s}, numberedRows(u"registro"_s, 3));
        sub->childReport()->setPipeline(&records);
        sub->childReport()->detail()->setHeight(8);
        fieldText(sub->childReport()->detail(), u"R"_s, 20);
        QObject::connect(detail, &ReportBand::beforePrint, detail, [this] { ++detailPrints; });
        // A box too narrow for "Página 10 de 20": the note moves left once the count is known.
        auto *pages = static_cast<ReportSystemVariable *>(report.pageFooter()->object(u"pages"_s));
        pages->setGeometry(60, 2, 20, 5);
        auto *note = report.pageFooter()->add<ReportLabel>(u"note"_s);
        note->setGeometry(35, 2, 20, 5);
        note->setCaption(u"Emitido"_s);
        pages->addLeftNeighbour(note);
    }
};

// The page texts of a PDF, page by page.
QStringList pdfPages(const QString &path)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
} // namespace

class TestProgressiveLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase();
    void laidOutInStepsGivesTheSamePages();
    void firstPageShowsBeforeTheCountIsKnown();
    void goingToAPageNotLaidOutWaitsForIt();
    void printedAndWrittenPagesCarryTheFinalCount_data();
    void printedAndWrittenPagesCarryTheFinalCount();
    void aFailureAfterTheFirstPageStopsAndIsReported();
    void noViewerNoFurtherLayout();

private:
    std::unique_ptr<ProgressiveReport> m_f;
    std::unique_ptr<TppViewer> m_viewer;
    // Open on a fresh viewer, the first page only, the rest in slices of a millisecond.
    void open()
    {
        m_viewer = std::make_unique<TppViewer>();
        m_viewer->resize(400, 400);
        m_f->runner.setViewer(m_viewer.get());
        m_f->report.setDeviceType(u"Screen"_s);
        m_f->runner.printToDevices();
    }
};

void TestProgressiveLayout::init()
{
    ProgressiveLayout::setSlicesForTesting(0, 1);
    m_viewer.reset();
    m_f = std::make_unique<ProgressiveReport>();
}

void TestProgressiveLayout::cleanupTestCase()
{
    m_viewer.reset();
    m_f.reset();
}

void TestProgressiveLayout::laidOutInStepsGivesTheSamePages()
{
    ProgressiveReport whole;
    const PageModelPtr reference = whole.runner.generate();
    QVERIFY(reference->pageCount() > 12);

    open();
    // Page by page, each step asked for by the viewer.
    for (int page = 2; m_f->runner.isGenerating(); ++page) {
        QVERIFY(m_f->runner.generateUntil(page));
        QCOMPARE(m_viewer->PageCount(), std::min(page, reference->pageCount()));
    }
    QVERIFY(m_viewer->pagesComplete());
    QVERIFY(*m_f->runner.pages() == *reference);
    QCOMPARE(m_f->detailPrints, whole.detailPrints);
}

void TestProgressiveLayout::firstPageShowsBeforeTheCountIsKnown()
{
    QSignalSpy generated(&m_f->report, &Report::pagesGenerated);
    open();
    const PageModelPtr pages = m_viewer->pages();
    QVERIFY(m_f->runner.isGenerating());
    QVERIFY(!m_viewer->pagesComplete());
    QCOMPARE(m_viewer->PageCount(), 1);
    QCOMPARE(m_viewer->AbsolutePageNo(), 1);
    QCOMPARE(m_viewer->Status(), u"Página 1 de ?"_s);
    QVERIFY(textsOn(*pages, 0).contains(u"Página 1 de ?"_s));
    QCOMPARE(generated.count(), 0);
    QVERIFY(m_f->detailPrints < 10);

    QTRY_VERIFY(m_viewer->pagesComplete());
    QCOMPARE(generated.count(), 1);
    const int count = pages->pageCount();
    QVERIFY(count > 12);
    QCOMPARE(m_viewer->PageCount(), count);
    QCOMPARE(m_viewer->Status(), u"Página 1 de %1"_s.arg(count));
    // The text beside the page count moved for the final count, on every page alike.
    const auto noteX = [&](int page) {
        for (const PageText &t : pages->texts(page))
            if (t.text == u"Emitido"_s)
                return t.box.x();
        return -1.0;
    };
    QVERIFY(noteX(0) > 0 && noteX(0) < 10 + 35 - 1);
    for (int page = 0; page < count; ++page) {
        QCOMPARE(noteX(page), noteX(0));
        QVERIFY(textsOn(*pages, page).contains(u"Página %1 de %2"_s.arg(page + 1).arg(count)));
    }
}

void TestProgressiveLayout::goingToAPageNotLaidOutWaitsForIt()
{
    open();
    QCOMPARE(m_viewer->PageCount(), 1);
    m_viewer->GotoPage(7);
    QCOMPARE(m_viewer->AbsolutePageNo(), 7);
    QVERIFY(m_viewer->PageCount() >= 7);
    QVERIFY(m_f->runner.isGenerating());
    QCOMPARE(m_viewer->Status(), u"Página 7 de ?"_s);
    m_viewer->NextPage();
    QCOMPARE(m_viewer->AbsolutePageNo(), 8);
    m_viewer->LastPage();
    QVERIFY(m_viewer->pagesComplete());
    QVERIFY(!m_f->runner.isGenerating());
    const int count = m_viewer->pages()->pageCount();
    QCOMPARE(m_viewer->AbsolutePageNo(), count);
    QCOMPARE(m_viewer->Status(), u"Página %1 de %1"_s.arg(count));
}

void TestProgressiveLayout::printedAndWrittenPagesCarryTheFinalCount_data()
{
    QTest::addColumn<QString>("device");
    QTest::addRow("printer, from the viewer while pages are laid out") << u"Printer"_s;
    QTest::addRow("PDF file") << u"PDF"_s;
}

void TestProgressiveLayout::printedAndWrittenPagesCarryTheFinalCount()
{
    QFETCH(QString, device);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pages.pdf"_s);
    if (device == u"Printer"_s) {
        open();
        QVERIFY(!m_viewer->pagesComplete());
        PrinterDevice::setDialogHook([&](QPrinter &printer, int, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        m_viewer->Print();
        PrinterDevice::setDialogHook({});
        QVERIFY(m_viewer->pagesComplete());
    } else {
        m_f->report.setDeviceType(u"PDF"_s);
        m_f->report.output().textFileName = path;
        m_f->runner.printToDevices();
    }
    const QStringList pages = pdfPages(path);
    const int count = m_f->runner.pages()->pageCount();
    QCOMPARE(pages.size(), count);
    for (int page = 0; page < count; ++page)
        QVERIFY2(pages.at(page).contains(u"Página %1 de %2"_s.arg(page + 1).arg(count)), qPrintable(pages.at(page)));
}

void TestProgressiveLayout::aFailureAfterTheFirstPageStopsAndIsReported()
{
    m_f->main.failAt = 12;
    QSignalSpy failed(&m_f->report, &Report::generationFailed);
    open();
    QCOMPARE(m_viewer->PageCount(), 1);
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(!m_f->runner.isGenerating());
    QVERIFY(!m_viewer->pagesComplete());
    try {
        std::rethrow_exception(m_f->runner.generationError());
    } catch (const ModuleError &e) {
        QVERIFY(e.message().startsWith(u"ORA-03113"_s));
    }
    // The pages laid out stay; nothing waits for the others.
    const int ready = m_viewer->PageCount();
    QVERIFY(ready >= 1);
    m_viewer->GotoPage(99);
    QCOMPARE(m_viewer->AbsolutePageNo(), ready);
    QCOMPARE(failed.count(), 1);
}

void TestProgressiveLayout::noViewerNoFurtherLayout()
{
    open();
    QVERIFY(m_f->runner.isGenerating());
    const int printed = m_f->detailPrints;
    m_viewer.reset();
    QTest::qWait(50);
    QVERIFY(!m_f->runner.isGenerating());
    QCOMPARE(m_f->detailPrints, printed);
}

QTEST_MAIN(TestProgressiveLayout)
#include "tst_progressivelayout.moc"
