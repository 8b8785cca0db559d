// Progress of long report runs from the windows: the progress dialog of a print or PDF
// and its "Cancelar", which leaves no file behind, and the preview's strip for a long
// layout, whose "Cancelar" stops the layout and keeps the pages laid out in sight.
#include "common/moduleerror.h"
#include "framework/messagedialog.h"
#include "framework/previewlayoutprogress.h"
#include "framework/runprogressdialog.h"
#include "framework/tcf_preview7.h"
#include "framework/tcf_print_form7.h"
#include "framework/tnumedit.h"
#include "pagedreport.h"
#include "reportengine/memorypipeline.h"
#include "reportengine/printerdevice.h"
#include "reportengine/progressivelayout.h"
#include "reportengine/report.h"
#include "reportengine/reportband.h"
#include "reportengine/reportdbtext.h"
#include "reportengine/reportgroup.h"
#include "reportengine/tppviewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A report of `pages` pages, one group per page, without the outline, printed through
// the print dialog.
struct PagedReport : BasicPagedReport<>
{
    explicit PagedReport(int pages) : BasicPagedReport(pages)
    {
        report.output().outlineVisible = false;
        report.output().showPrintDialog = true;
    }
};

// A form whose preview button previews `report` in the preview window.
class PreviewForm : public TCF_Print_Form7
{
public:
    Report *report = nullptr;
    int previews = 0;
    void B_VisualizaClick(QObject *Sender) override
    {
        ++previews;
        Preview(Sender, report);
    }
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_RunProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void cancelledRunLeavesNoFileAndKeepsTheEarlierOne_data();
    void cancelledRunLeavesNoFileAndKeepsTheEarlierOne();
    void shortRunShowsNoDialog();
    void formIsLockedWhileTheDialogRuns();
    void cancellingThePreviewLayoutKeepsItsPagesInSight();
    void stripAndWaitDialogCountThePagesAlike();
    void shortPreviewLayoutShowsNoStrip();
    void printFromThePreviewCancelledWhileWaitingForPages();

private:
    QStringList m_messages;
    QString m_printFile;
};

void tst_RunProgress::initTestCase()
{
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) { m_messages << text; });
    // The print dialog's place: the job goes to m_printFile as a PDF.
    PrinterDevice::setDialogHook([this](QPrinter &printer, int, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFile);
        return true;
    });
}

void tst_RunProgress::cleanup()
{
    RunProgressDialog::setShowAfterForTesting(-1);
    PreviewLayoutProgress::setShowAfterForTesting(-1);
    ProgressiveLayout::setSlicesForTesting(10, 40);
    m_messages.clear();
}

void tst_RunProgress::cancelledRunLeavesNoFileAndKeepsTheEarlierOne_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("cancelAt");  // the label the dialog shows when Cancelar is pressed
    QTest::addRow("PDF while laid out") << u"PDF"_s << u"Gerando o relatório: página"_s;
    QTest::addRow("PDF while written") << u"PDF"_s << u"Gravando o PDF: página"_s;
    QTest::addRow("printer while painted") << u"Printer"_s << u"Imprimindo: página"_s;
}

void tst_RunProgress::cancelledRunLeavesNoFileAndKeepsTheEarlierOne()
{
    QFETCH(QString, device);
    QFETCH(QString, cancelAt);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"relatorio.pdf"_s);
    m_printFile = path;
    const QByteArray earlier = "%PDF-1.4 relatório de ontem\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    PagedReport paged(300);
    paged.report.setDeviceType(device);
    paged.report.output().textFileName = path;

    QWidget window;
    window.show();
    RunProgressDialog::setShowAfterForTesting(0);
    RunProgressDialog progress(&window);
    QString pressedAt;
    QTimer presser;
    connect(&presser, &QTimer::timeout, this, [&] {
        QProgressDialog *dialog = progress.dialog();
        if (pressedAt.isEmpty() && dialog && dialog->isVisible() && dialog->labelText().startsWith(cancelAt)) {
            pressedAt = dialog->labelText();
            QVERIFY(dialog->isModal());
            dialog->grab().save(QDir::temp().filePath(u"run-progress-%1.png"_s.arg(QString::fromUtf8(QTest::currentDataTag())).replace(u' ', u'-')));
            dialog->cancel();
        }
    });
    presser.start(0);

    const bool finished = progress.run([&] { paged.runner.print(); });
    QVERIFY2(!pressedAt.isEmpty(), "the dialog never showed that stage");
    QVERIFY(!finished);
    QVERIFY(progress.wasShown());
    QVERIFY(!progress.dialog());  // gone with the run
    QVERIFY(m_messages.isEmpty());
    // The printer's job goes to a file Qt opens afresh: that one cannot keep its
    // earlier bytes, but nothing half made is left.
    if (device == u"PDF"_s)
        QCOMPARE(contents(path), earlier);
    else
        QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), device == u"PDF"_s ? 1 : 0);
}

void tst_RunProgress::shortRunShowsNoDialog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"curto.pdf"_s);
    PagedReport paged(3);
    paged.report.setDeviceType(u"PDF"_s);
    paged.report.output().textFileName = path;
    QWidget window;
    window.show();
    RunProgressDialog progress(&window);
    QVERIFY(progress.run([&] { paged.runner.print(); }));
    QVERIFY(!progress.wasShown());
    QVERIFY(window.findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(contents(path).startsWith("%PDF"));
}

void tst_RunProgress::formIsLockedWhileTheDialogRuns()
{
    PreviewForm form;
    form.show();
    QTemporaryDir dir;
    PagedReport paged(100);
    paged.report.setDeviceType(u"PDF"_s);
    paged.report.output().textFileName = dir.filePath(u"r.pdf"_s);
    RunProgressDialog::setShowAfterForTesting(0);
    bool checked = false;
    const bool finished = form.runWithProgress([&] {
        QVERIFY(!form.B_Visualiza()->isEnabled());
        QVERIFY(!form.B_Imprime()->isEnabled());
        QVERIFY(!form.Visualiza1()->isEnabled());
        // Closing the form under the run is refused.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        checked = true;
        paged.runner.print();
    });
    QVERIFY(checked);
    QVERIFY(finished);
    QVERIFY(form.B_Visualiza()->isEnabled());
    QVERIFY(form.B_Imprime()->isEnabled());
    QVERIFY(form.close());
}

void tst_RunProgress::cancellingThePreviewLayoutKeepsItsPagesInSight()
{
    // A page per turn of the event loop, and the strip at once.
    ProgressiveLayout::setSlicesForTesting(0, 0);
    PreviewLayoutProgress::setShowAfterForTesting(0);
    PagedReport paged(3000);
    PreviewForm form;
    form.report = &paged.report;
    form.show();

    QString shownText;
    int laidOut = 0;
    bool stillOpen = false, stripGone = false, stillGenerating = true;
    QString status, printStatus;
    QTimer presser;
    connect(&presser, &QTimer::timeout, this, [&] {
        TCF_Preview7 *preview = CF_Preview7;
        if (!preview || !preview->isVisible())
            return;
        PreviewLayoutProgress *strip = preview->LayoutProgress();
        if (shownText.isEmpty() && strip->isVisible()) {
            shownText = strip->label()->text();
            const QString shot = QDir::temp().filePath(u"preview-layout-progress.png"_s);
            preview->grab().save(shot);
            QTest::mouseClick(strip->cancelButton(), Qt::LeftButton);
            // What is in sight once the layout has had time to go on, were it going.
            QTest::qWait(200);
            TppViewer *viewer = preview->ppViewer1();
            laidOut = viewer->PageCount();
            stillOpen = preview->isVisible();
            stripGone = !strip->isVisible();
            QTest::keyClick(preview->NumEdit1(), Qt::Key_End, Qt::ControlModifier);
            status = preview->L_Status()->text();
            QVERIFY(viewer->AbsolutePageNo() == laidOut && viewer->PageCount() == laidOut);
            // Pages cut short are not printed: the status line says what to do instead.
            QTest::keyClick(preview->NumEdit1(), Qt::Key_P, Qt::ControlModifier);
            printStatus = preview->L_Status()->text();
            stillGenerating = preview->runner()->isGenerating();
            preview->B_Sair()->click();
        }
    });
    presser.start(5);
    // Whatever happens, no preview stays open.
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, this, [] {
        if (CF_Preview7)
            CF_Preview7->close();
    });
    closer.start(20000);

    form.B_Visualiza()->click();
    presser.stop();
    QVERIFY2(shownText.startsWith(u"Gerando o relatório: página"_s), qPrintable(shownText));
    QVERIFY(stillOpen);
    QVERIFY(stripGone);
    QVERIFY(laidOut > 1 && laidOut < 3000);
    QCOMPARE(status, u"Página %1 de %1 (geração do relatório cancelada)"_s.arg(laidOut));
    QCOMPARE(printStatus,
             u"A geração do relatório foi cancelada: feche a visualização e gere-o de novo para imprimir."_s);
    QCOMPARE(form.previews, 1);
    QVERIFY(!stillGenerating);
    QVERIFY(!form.BotaoClicado());
    QTRY_VERIFY(CF_Preview7.isNull());
    QVERIFY(m_messages.isEmpty());

    // The form goes on: a second preview opens, and closing it ends the run.
    QTimer::singleShot(200, this, [] {
        if (CF_Preview7)
            CF_Preview7->B_Sair()->click();
    });
    form.B_Visualiza()->click();
    QCOMPARE(form.previews, 2);
    QVERIFY(!form.BotaoClicado());
}

// Waiting for a page far ahead shows the wait dialog over the preview while its strip
// still shows: both say how many pages are laid out, and say the same.
void tst_RunProgress::stripAndWaitDialogCountThePagesAlike()
{
    ProgressiveLayout::setSlicesForTesting(0, 0);
    PreviewLayoutProgress::setShowAfterForTesting(0);
    RunProgressDialog::setShowAfterForTesting(0);
    PagedReport paged(3000);
    TCF_Preview7 preview;
    preview.setReport(&paged.report);
    preview.show();
    QApplication::setActiveWindow(&preview);
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QTRY_VERIFY(preview.LayoutProgress()->isVisible());

    QList<std::pair<QString, QString>> seen;  // the dialog's text and the strip's
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *dialog = preview.findChild<QProgressDialog *>();
        if (!dialog || !dialog->isVisible() || !preview.LayoutProgress()->isVisible())
            return;
        seen.append({dialog->labelText(), preview.LayoutProgress()->label()->text()});
        if (seen.size() == 5)
            dialog->cancel();
    });
    watcher.start(0);
    QTest::keyClick(preview.NumEdit1(), Qt::Key_End, Qt::ControlModifier);
    watcher.stop();
    QCOMPARE(seen.size(), 5);
    for (const auto &[dialogText, stripText] : std::as_const(seen)) {
        QVERIFY2(dialogText.startsWith(u"Gerando o relatório: página"_s), qPrintable(dialogText));
        QCOMPARE(stripText, dialogText);
    }
    preview.close();
}

void tst_RunProgress::shortPreviewLayoutShowsNoStrip()
{
    PagedReport paged(3);
    PreviewForm form;
    form.report = &paged.report;
    form.show();
    bool stripSeen = true;
    QTimer::singleShot(300, this, [&] {
        if (!CF_Preview7)
            return;
        stripSeen = CF_Preview7->LayoutProgress()->isVisible();
        QCOMPARE(CF_Preview7->ppViewer1()->PageCount(), 3);
        CF_Preview7->B_Sair()->click();
    });
    form.B_Visualiza()->click();
    QVERIFY(!stripSeen);
}

void tst_RunProgress::printFromThePreviewCancelledWhileWaitingForPages()
{
    // Printing waits for the layout's end: given up, nothing is printed, and the preview
    // stays open with its layout going on.
    ProgressiveLayout::setSlicesForTesting(0, 0);
    RunProgressDialog::setShowAfterForTesting(0);
    QTemporaryDir dir;
    m_printFile = dir.filePath(u"impresso.pdf"_s);
    PagedReport paged(3000);
    TCF_Preview7 preview;
    preview.setReport(&paged.report);
    preview.show();
    QApplication::setActiveWindow(&preview);
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QVERIFY(preview.runner()->isGenerating());

    QString pressedAt;
    QTimer presser;
    connect(&presser, &QTimer::timeout, this, [&] {
        auto *dialog = preview.findChild<QProgressDialog *>();
        if (pressedAt.isEmpty() && dialog && dialog->isVisible()) {
            pressedAt = dialog->labelText();
            dialog->cancel();
        }
    });
    presser.start(0);
    preview.B_Imprime()->click();
    presser.stop();
    QVERIFY2(pressedAt.startsWith(u"Gerando o relatório: página"_s), qPrintable(pressedAt));
    QVERIFY(!QFile::exists(m_printFile));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(preview.isVisible());
    QVERIFY(!preview.ppViewer1()->pagesComplete());
    const int pages = preview.ppViewer1()->PageCount();
    QTRY_VERIFY(preview.ppViewer1()->PageCount() > pages);
    preview.close();
}

QTEST_MAIN(tst_RunProgress)
#include "tst_runprogress.moc"
