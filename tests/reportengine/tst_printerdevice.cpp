// The printer device without a print server: which pages a page list sends, how a page
// lands on another paper, and what a person sees when no printer is reachable. The print
// server itself is exercised end to end in tests/host/tst_print_e2e.
#include "layoutfixture.h"

#include "common/moduleerror.h"
#include "reportengine/noprinterprompt.h"
#include "reportengine/pagefit.h"
#include "reportengine/pageselection.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/printerdevice.h"
#include "reportengine/printsystem.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// "Página n de m" of each page of a PDF, in order; empty when it cannot be read.
QStringList pageLabels(const QString &pdf)
{
    // pdftotext writes a form feed after each page; SkipEmptyParts drops the empty part after the
    // last one. A page without a label adds nothing, so the list can be shorter than the page
    // count.
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList labels;
    static const QRegularExpression label(uR"(Página \d+ de \d+)"_s);
    for (const QString &page : QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = label.match(page);
        if (m.hasMatch())
            labels << m.captured(0);
    }
    return labels;
}

// The Title of a PDF's document information, as pdfinfo reads it.
QString pdfTitle(const QString &pdf)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // MultilineOption lets ^ and $ match at each line of pdfinfo's output; with no Title line the
    // capture is empty, so an empty string is returned.
    static const QRegularExpression title(uR"(^Title:\s*(.*)$)"_s, QRegularExpression::MultilineOption);
    return title.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).trimmed();
}

} // namespace

class TestPrinterDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pageListSendsExactlyItsPages_data();
    void pageListSendsExactlyItsPages();
    void badPageListIsRefused_data();
    void badPageListIsRefused();
    void dialogPageListPrintsThosePagesOnce();
    void jobAndFileAreNamedAfterTheTitle_data();
    void jobAndFileAreNamedAfterTheTitle();
    void otherPaperFitsThePageWhole_data();
    void otherPaperFitsThePageWhole();
    void noPrintServerSaysSoAndSavesOnlyWhenAsked();
    void unreachablePrintServerIsSaidPlainly_data();
    void unreachablePrintServerIsSaidPlainly();
    void enterInTheNoPrinterMessageSavesNothing();
    void withoutDialogNoPrinterOrBadCopiesFail_data();
    void withoutDialogNoPrinterOrBadCopiesFail();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LayoutFixture> m_f;
    PageModelPtr m_pages;
    QTimer m_watchdog;
    bool m_modalSeen = false;
};

void TestPrinterDevice::initTestCase()
{
    // No print server: a privileged loopback port where nothing listens.
    qputenv("CUPS_SERVER", "127.0.0.1:1");
    // A window this test does not expect would block it: close it and fail.
    m_watchdog.setInterval(5000);
    // Every five seconds the watchdog closes any modal window and records that it saw one; cleanup
    // then fails the test, so an unexpected dialog costs one interval instead of hanging the whole
    // run.
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            m_modalSeen = true;
            modal->close();
        }
    });
    m_watchdog.start();
}

void TestPrinterDevice::init()
{
    // Each test gets a fresh fixture: thirteen rows with a 10-unit detail band lay out on exactly
    // three pages, which the expected labels such as "Página 3 de 3" rely on.
    m_f = std::make_unique<LayoutFixture>();
    m_f->rows.setRows({u"N"_s}, numberedRows(u"row"_s, 13));
    m_f->report.detail()->setHeight(10);
    LayoutFixture::fieldText(m_f->report.detail(), u"N"_s);
    m_pages = m_f->runner.generate();
    QCOMPARE(m_pages->pageCount(), 3);
    m_modalSeen = false;
}

void TestPrinterDevice::cleanup()
{
    // The hooks are reset to empty so that a lambda capturing a finished test's locals is never
    // called by a later test.
    PrinterDevice::setDialogHook({});
    PrinterDevice::setNoPrinterHook({});
    QVERIFY2(!m_modalSeen, "a window opened that nobody answers");
}

void TestPrinterDevice::pageListSendsExactlyItsPages_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("indices");
    // These cases ask about six pages, not the fixture's three. Indices are zero-based, so page 2
    // of the list is index 1.
    QTest::addRow("empty: every page") << QString() << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::addRow("range") << u"2-3"_s << QList<int>{1, 2};
    QTest::addRow("two pages apart") << u"2,5"_s << QList<int>{1, 4};
    // Pages come back in report order and each only once, however the list orders or overlaps
    // them.
    QTest::addRow("any order, report order") << u"5,2"_s << QList<int>{1, 4};
    QTest::addRow("overlapping ranges once") << u"1-3,2-4"_s << QList<int>{0, 1, 2, 3};
    QTest::addRow("blanks") << u" 2 , 6 "_s << QList<int>{1, 5};
}

void TestPrinterDevice::pageListSendsExactlyItsPages()
{
    QFETCH(QString, list);
    QFETCH(QList<int>, indices);
    QCOMPARE(PageSelection::indices(PageSelection::parse(list), 6), indices);
}

void TestPrinterDevice::badPageListIsRefused_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    // Only a range past the end names the report's page count; the other refusals echo the list as
    // it was typed.
    QTest::addRow("past the last page") << u"5-7"_s << u"A página 7 não existe: o relatório tem 6 páginas."_s;
    QTest::addRow("page zero") << u"0"_s << u"Lista de páginas inválida: \"0\""_s;
    QTest::addRow("backwards range") << u"3-2"_s << u"Lista de páginas inválida: \"3-2\""_s;
    QTest::addRow("not numbers") << u"duas"_s << u"Lista de páginas inválida: \"duas\""_s;
}

void TestPrinterDevice::badPageListIsRefused()
{
    QFETCH(QString, list);
    QFETCH(QString, message);
    try {
        PageSelection::indices(PageSelection::parse(list), 6);
        QFAIL("accepted");
    } catch (const ModuleError &e) {
        // Only the start of the message is fixed, so text the error adds after it does not fail
        // the case.
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
}

void TestPrinterDevice::dialogPageListPrintsThosePagesOnce()
{
    // What the dialog leaves for a typed "1,3": the printer's page ranges.
    const QString path = m_dir.filePath(u"pages.pdf"_s);
    // The hook stands in for the print dialog: an output file name sends the job to a PDF, and
    // returning pageCount == 3 accepts only when print passes the report's full page count.
    PrinterDevice::setDialogHook([&](QPrinter &printer, int pageCount, QWidget *) {
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString(u"1,3"_s));
        return pageCount == 3;
    });
    const PrintOutcome outcome = PrinterDevice::print(*m_pages, true);
    QVERIFY(outcome.printed);
    QCOMPARE(outcome.destination, path);
    QCOMPARE(outcome.notice, u"Relatório gravado em %1."_s.arg(path));
    // Only pages 1 and 3 come out, each once, and their labels keep the report's own "de 3"
    // numbering.
    QCOMPARE(pageLabels(path), (QStringList{u"Página 1 de 3"_s, u"Página 3 de 3"_s}));
}

// The print job's name and a PDF's title are the report's title, not an internal name.
void TestPrinterDevice::jobAndFileAreNamedAfterTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addRow("the report's title") << u"R213 - Relatório Controle Pré Embarque"_s
                                        << u"R213 - Relatório Controle Pré Embarque"_s;
    // With no title, the printer's document name and the PDF title both fall back to "Report".
    QTest::addRow("no title: the document name") << QString() << u"Report"_s;
}

void TestPrinterDevice::jobAndFileAreNamedAfterTheTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // The model is copied so that setTitle leaves m_pages untouched for later cases.
    PageModel pages = *m_pages;
    pages.setTitle(title);
    const QString printed = m_dir.filePath(u"printed.pdf"_s);
    QString jobName;
    PrinterDevice::setDialogHook([&](QPrinter &printer, int, QWidget *) {
        jobName = printer.docName();
        printer.setOutputFileName(printed);
        return true;
    });
    QVERIFY(PrinterDevice::print(pages, true).printed);
    QCOMPARE(jobName, shown);
    QCOMPARE(pdfTitle(printed), shown);
    // The title is checked on both routes: the printer writing to a file and PdfDevice writing
    // directly.
    const QString written = m_dir.filePath(u"written.pdf"_s);
    PdfDevice::write(pages, written);
    QCOMPARE(pdfTitle(written), shown);
}

void TestPrinterDevice::otherPaperFitsThePageWhole_data()
{
    QTest::addColumn<QSizeF>("sheet");
    QTest::addColumn<QRectF>("printable");
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("originMm");
    // Both sheets are landscape. Width limits the letter case: 279.4 / 297 ≈ 0.9407, so the 210 mm
    // height becomes about 197.55 mm and is centred with (215.9 − 197.55) / 2 ≈ 9.17 mm above it.
    const QSizeF a4(297, 210), letter(279.4, 215.9);
    const double letterScale = 279.4 / 297;
    QTest::addRow("its own paper") << a4 << QRectF(QPointF(), a4) << false << 1.0 << QPointF();
    // A sheet only a fraction of a millimetre smaller than A4 still counts as the page's own
    // paper: it is not fitted and the scale stays 1.
    QTest::addRow("points rounding") << QSizeF(296.97, 209.9) << QRectF(0, 0, 296.97, 209.9) << false << 1.0 << QPointF();
    QTest::addRow("letter") << letter << QRectF(QPointF(), letter) << true << letterScale
                            << QPointF(0, (215.9 - 210 * letterScale) / 2);
    QTest::addRow("letter with margins") << letter << QRectF(5, 5, 269.4, 205.9) << true << 269.4 / 297
                                         << QPointF(5, 5 + (205.9 - 210 * 269.4 / 297) / 2);
    QTest::addRow("a4 upright") << QSizeF(210, 297) << QRectF(0, 0, 210, 297) << true << 210.0 / 297
                                << QPointF(0, (297 - 210 * 210.0 / 297) / 2);
    // A larger sheet is never enlarged: the page keeps scale 1 and is centred, (420 − 297) / 2 =
    // 61.5 mm and (297 − 210) / 2 = 43.5 mm.
    QTest::addRow("larger paper: own size, centred") << QSizeF(420, 297) << QRectF(0, 0, 420, 297) << true << 1.0
                                                      << QPointF(61.5, 43.5);
}

void TestPrinterDevice::otherPaperFitsThePageWhole()
{
    QFETCH(QSizeF, sheet);
    QFETCH(QRectF, printable);
    QFETCH(bool, fitted);
    QFETCH(double, scale);
    QFETCH(QPointF, originMm);
    const QSizeF page(297, 210);
    const int dpi = 600;
    // At 600 dpi one millimetre is 23.62 pixels; the expected origin, given in millimetres, is
    // converted to device pixels and checked within half a pixel.
    const PageFit fit = PageFit::compute(page, sheet, printable, dpi);
    QCOMPARE(fit.fitted, fitted);
    QVERIFY2(qAbs(fit.scale - scale) < 1e-9, qPrintable(QString::number(fit.scale)));
    QVERIFY(qAbs(fit.pixelsPerMm - dpi / 25.4 * scale) < 1e-6);
    QVERIFY(qAbs(fit.origin.x() - originMm.x() * dpi / 25.4) < 0.5);
    QVERIFY(qAbs(fit.origin.y() - originMm.y() * dpi / 25.4) < 0.5);
    if (!fitted) {
        QVERIFY(fit.notice(page, u"A4"_s).isEmpty());
        return;
    }
    // The whole page stays within the printable area, and the status line says how.
    const QRectF placed(fit.origin / (dpi / 25.4), page * fit.scale);
    QVERIFY(printable.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(placed));
    // The percentage is the rounded scale: for letter, qRound(94.07) gives "a 94% do tamanho".
    QCOMPARE(fit.notice(page, u"US Letter"_s),
             u"O relatório (A4 paisagem) foi ajustado ao papel US Letter: páginas impressas a %1% do tamanho, "
             u"sem cortes."_s.arg(qRound(scale * 100)));
}

void TestPrinterDevice::noPrintServerSaysSoAndSavesOnlyWhenAsked()
{
    QStringList messages;
    QString answer;
    // The hook replaces the "no printer" prompt. It records each message and returns the current
    // answer; an empty answer acts as cancel.
    PrinterDevice::setNoPrinterHook([&](QWidget *, const QString &message) {
        messages << message;
        return answer;
    });
    // Cancelled: nothing written, nothing said to be printed.
    PrintOutcome outcome = PrinterDevice::print(*m_pages, true);
    QVERIFY(!outcome.printed);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first(), u"Nenhuma impressora disponível: o serviço de impressão não responde em "
                               u"127.0.0.1:1 (conexão recusada)."_s);

    // Saving is the person's explicit answer: every page goes to the file they chose.
    answer = m_dir.filePath(u"saved.pdf"_s);
    outcome = PrinterDevice::print(*m_pages, true);
    QVERIFY(outcome.printed);
    QCOMPARE(outcome.destination, answer);
    QVERIFY(outcome.notice.contains(answer));
    QCOMPARE(pageLabels(answer).size(), 3);
    // The second print asks again, so an earlier answer is not reused without the person choosing
    // it.
    QCOMPARE(messages.size(), 2);
}

// Where the print server was sought and why it did not answer, in a clerk's words.
void TestPrinterDevice::unreachablePrintServerIsSaidPlainly_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QString>("error");
    QTest::addRow("nothing listens") << QByteArray("127.0.0.1:1") << u"em 127.0.0.1:1 (conexão recusada)"_s;
    // When no port is given, 631 is shown as the one that was tried.
    QTest::addRow("no such host") << QByteArray("servidor-de-impressao.invalid")
                                  << u"em servidor-de-impressao.invalid:631 (servidor desconhecido)"_s;
    // A path as the server name is reported as a local service that is not running.
    QTest::addRow("no local service") << QByteArray("/nao/existe/cups.sock")
                                      << u"em /nao/existe/cups.sock (o serviço não está em execução)"_s;
}

void TestPrinterDevice::unreachablePrintServerIsSaidPlainly()
{
    QFETCH(QByteArray, server);
    QFETCH(QString, error);
    const QByteArray before = qgetenv("CUPS_SERVER");
    // The scope guard puts the earlier value back even when a failed QCOMPARE returns early, so
    // later tests still see port 1.
    const auto restore = qScopeGuard([&] { qputenv("CUPS_SERVER", before); });
    qputenv("CUPS_SERVER", server);
    // libcups reads the server name once per thread: a new thread asks the new one.
    PrintSystem::Queues queues;
    std::thread([&] { queues = PrintSystem::queues(); }).join();
    QVERIFY(!queues.reachable);
    QCOMPARE(queues.error, error);
}

void TestPrinterDevice::enterInTheNoPrinterMessageSavesNothing()
{
    QString text;
    QStringList buttons;
    // The timer fires inside the event loop that ask's modal box runs. It captures the text and
    // buttons, then presses Return; the empty result expected below shows that Return does not
    // choose saving.
    QTimer::singleShot(100, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(NoPrinterPrompt::ask(nullptr, u"Nenhuma impressora disponível: teste."_s, u"Report"_s), QString());
    QCOMPARE(text, u"Nenhuma impressora disponível: teste.\n\nO relatório pode ser salvo em um arquivo PDF."_s);
    // Sorting makes the comparison independent of the order in which the platform lays out the
    // buttons.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{u"Cancelar"_s, u"Salvar em PDF..."_s}));
}

void TestPrinterDevice::withoutDialogNoPrinterOrBadCopiesFail_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("message");
    QTest::addRow("no print server") << 1 << u"Nenhuma impressora disponível: o serviço de impressão não responde"_s;
    QTest::addRow("no copies") << 0 << u"Número de cópias inválido: 0"_s;
}

void TestPrinterDevice::withoutDialogNoPrinterOrBadCopiesFail()
{
    QFETCH(int, copies);
    QFETCH(QString, message);
    // Any call to this hook aborts the whole run: with showDialog false, printing must fail with a
    // ModuleError and never open a prompt.
    PrinterDevice::setNoPrinterHook([](QWidget *, const QString &) -> QString {
        qFatal("a batch print must never ask");
        return {};
    });
    PrintRequest request;
    request.showDialog = false;
    // Zero copies is refused with its own message. One copy reaches the missing print server and
    // fails there instead.
    request.copies = copies;
    try {
        PrinterDevice::print(*m_pages, request);
        QFAIL("printed");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestPrinterDevice)
#include "tst_printerdevice.moc"
