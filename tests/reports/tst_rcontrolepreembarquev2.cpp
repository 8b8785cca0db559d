// The R213 parameter form on the fixture database: its controls, the show defaults, a
// preview driven with keys and clicks, printing, output to a file, and the runs that
// must stop with a message and leave the key sets as they were.
#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "data/clientdataset.h"
#include "data/connection.h"
#include "framework/messagedialog.h"
#include "framework/tcf_preview7.h"
#include "framework/tdblookupcombobox.h"
#include "framework/tnumedit.h"
#include "reportengine/pagemodel.h"
#include "reportengine/printerdevice.h"
#include "reportengine/report.h"
#include "reportengine/reportarchive.h"
#include "reportengine/reportrunner.h"
#include "reportengine/tppviewer.h"
#include "reports/reportbandhandlers.h"
#include "reports/reportfixture.h"
#include "reports/reportrun.h"
#include "reports/tf_rcontrolepreembarquev2.h"

#include <QDateEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace reportfixture;

// Each test gets a fresh connection and form from init(); the form is built with a raw pointer to
// the connection, so cleanup() must destroy the form before the connection.
class TestRControlePreEmbarqueV2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void formHasItsControlsInTabOrder();
    void showLoadsTheListsAndDefaults();
    void runWithoutDestinationShowsTheConversionErrorAndRunsNothing();
    void previewDrivenByTheUser();
    void printSendsThePagesToThePrinter();
    void writeReportToFiles_data();
    void writeReportToFiles();
    void writeReportRefusesWhatTheListsDoNotHold_data();
    void writeReportRefusesWhatTheListsDoNotHold();
    void databaseErrorMidRunKeepsTheEarlierKeySetAndWritesNothing();

private:
    // Holds the fixture database made once in initTestCase() and every output file the tests
    // write; it and its contents are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<TF_RControlePreEmbarqueV2> m_form;
    // Texts the message handler receives in place of real dialogs; cleared in init() so each test
    // sees only its own messages.
    QStringList m_messages;
};

void TestRControlePreEmbarqueV2::initTestCase()
{
    // Set before anything is built, because the expected texts below use Brazilian formats such as
    // dd/MM/yyyy and a decimal comma.
    FormatSettings::current() = FormatSettings::brazilian();
    // The database is created once; every test reconnects to the same file, so a test that changes
    // it must put it back.
    m_path = create(m_dir.path());
    // Message boxes never block: their text is appended to m_messages, which tests compare with
    // the expected errors or require to be empty.
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) { m_messages << text; });
}

void TestRControlePreEmbarqueV2::init()
{
    m_connection = reportfixture::connect(m_path);
    m_form = std::make_unique<TF_RControlePreEmbarqueV2>(nullptr, m_connection.get());
    m_messages.clear();
}

void TestRControlePreEmbarqueV2::cleanup()
{
    // Reset in this order because the form holds the connection's raw pointer.
    m_form.reset();
    m_connection.reset();
}

void TestRControlePreEmbarqueV2::formHasItsControlsInTabOrder()
{
    TF_RControlePreEmbarqueV2 &f = *m_form;
    QCOMPARE(f.windowTitle(), u"R213 - Relatório Controle Pré Embarque"_s);
    QCOMPARE(f.size(), QSize(508, 199));
    QCOMPARE(f.DBLookupComboBoxEmpresa()->geometry(), QRect(99, 66, 353, 21));
    QCOMPARE(f.cxDateEditData()->geometry(), QRect(99, 91, 140, 21));
    QCOMPARE(f.DBLookupComboBox1()->geometry(), QRect(99, 116, 353, 21));
    QCOMPARE(f.EditPedido()->geometry(), QRect(99, 140, 100, 21));
    QCOMPARE(f.lbPedido()->geometry(), QRect(232, 144, 264, 13));
    QCOMPARE(f.lbPedido()->text(), u"<Todos>"_s);
    QVERIFY(f.lbPedido()->font().bold());
    QCOMPARE(f.EditPedido()->Value(), 0.0);
    QCOMPARE(f.EditPedido()->Decimals(), 0);
    QCOMPARE(f.cxDateEditData()->displayFormat(), u"dd/MM/yyyy"_s);
    QList<QWidget *> chain = {f.DBLookupComboBoxEmpresa(), f.cxDateEditData(), f.DBLookupComboBox1(), f.EditPedido()};
    // For each neighbouring pair in chain, walk forward from the first control, skipping widgets
    // that take no tab focus, and require the next stop to be the second control.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget *next = chain.at(i)->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        // The date edit's own line edit sits between it and the next control.
        while (next && next->parentWidget() == chain.at(i))
            next = next->nextInFocusChain();
        // A null `next` means the chain ended early, and fails here as well.
        QCOMPARE(next, chain.at(i + 1));
    }
}

void TestRControlePreEmbarqueV2::showLoadsTheListsAndDefaults()
{
    // Showing the form loads the company and destination lists; an empty m_messages afterwards
    // means that load raised no error.
    m_form->show();
    QVERIFY(m_messages.isEmpty());
    // Companies the user may see (1 and 123; 123 does not fit the two-digit format).
    QCOMPARE(m_form->DBLookupComboBoxEmpresa()->count(), 2);
    QCOMPARE(m_form->DBLookupComboBoxEmpresa()->KeyValue().toDouble(), Company);
    QCOMPARE(m_form->DBLookupComboBoxEmpresa()->currentText(), u"( 01) Frigorífico Teste"_s);
    // Real destinations only.
    QCOMPARE(m_form->DBLookupComboBox1()->count(), 2);
    QCOMPARE(m_form->DBLookupComboBox1()->itemText(0), u"China  (10)"_s);
    // No destination is preselected; the run-without-destination test depends on this null key.
    QVERIFY(m_form->DBLookupComboBox1()->KeyValue().isNull());
    QCOMPARE(m_form->cxDateEditData()->date(), QDate::currentDate());
}

void TestRControlePreEmbarqueV2::runWithoutDestinationShowsTheConversionErrorAndRunsNothing()
{
    // Seeds key set 1 with 4242 so the test can tell whether the failed run touched it.
    addKey(*m_connection, 1, 4242);
    m_form->show();
    QTest::mouseClick(m_form->B_Visualiza(), Qt::LeftButton);
    QCOMPARE(m_messages, QStringList{u"Não foi possível converter o valor vazio de \"Destino\" em número."_s});
    QCOMPARE(keySet(*m_connection, 1), QList<qint64>{4242});
    // A run refused before it starts leaves BotaoClicado() false.
    QVERIFY(!m_form->BotaoClicado());
}

void TestRControlePreEmbarqueV2::previewDrivenByTheUser()
{
    m_form->show();
    // Keyboard input only reaches the date edit once the window is exposed and active.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Date typed into the date edit, destination chosen with the keyboard.
    QDateEdit *date = m_form->cxDateEditData();
    m_form->activateWindow();
    date->setFocus();
    const QList<QPair<QDateTimeEdit::Section, QString>> typed = {
        {QDateTimeEdit::DaySection, u"05"_s}, {QDateTimeEdit::MonthSection, u"03"_s}, {QDateTimeEdit::YearSection, u"2024"_s}};
    for (const auto &[section, digits] : typed) {
        // Each section is selected before its digits are typed, so the typed digits replace that
        // section.
        date->setSelectedSection(section);
        QTest::keyClicks(date, digits);
    }
    QCOMPARE(date->date(), QDate(2024, 3, 5));
    m_form->DBLookupComboBox1()->setFocus();
    // With no key chosen, Key_Down moves to the first item, which the show test found to be China.
    QTest::keyClick(m_form->DBLookupComboBox1(), Qt::Key_Down);
    QCOMPARE(m_form->DBLookupComboBox1()->KeyValue().toDouble(), China);

    int pagesSeen = 0, pageAfterNext = 0;
    QString title;
    // The click on B_Visualiza below returns only after the preview closes, so this zero-delay
    // timer runs inside the preview's loop, reads its pages and closes it.
    QTimer::singleShot(0, this, [&] {
        TCF_Preview7 *preview = CF_Preview7;
        QVERIFY(preview);
        QTRY_VERIFY(preview->Executed());
        // The first page shows at once; the others follow on the event loop.
        QTRY_VERIFY(preview->ppViewer1()->pagesComplete());
        const PageModelPtr pages = preview->runner()->pages();
        pagesSeen = pages->pageCount();
        // value(3) yields an empty PageText when the first page has fewer than four texts, so a
        // short page fails the title check instead of crashing.
        title = pages->texts(0).value(3).text;
        QTest::mouseClick(preview->SpeedButton5(), Qt::LeftButton);
        // Read after the SpeedButton5 click; the test expects page 2 of 3.
        pageAfterNext = preview->ppViewer1()->AbsolutePageNo();
        if (!qEnvironmentVariableIsEmpty("PE_REPORT_SCREENSHOT"))
            preview->grab().save(qEnvironmentVariable("PE_REPORT_SCREENSHOT"));
        QTest::mouseClick(preview->B_Sair(), Qt::LeftButton);
    });
    // If the first timer fails midway, this one closes the preview after 20 seconds so the click
    // below can return.
    QTimer::singleShot(20000, this, [] {
        if (CF_Preview7)
            CF_Preview7->close();
    });
    QTest::mouseClick(m_form->B_Visualiza(), Qt::LeftButton);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    // Alcatra on one page, Picanha (two orders, two tables) on two.
    QCOMPARE(pagesSeen, 3);
    QCOMPARE(pageAfterNext, 2);
    QCOMPARE(title, u"RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA China"_s);
    // CF_Preview7 becomes null only some time after B_Sair, so the check retries.
    QTRY_VERIFY(!CF_Preview7);
    QVERIFY(!m_form->BotaoClicado());
}

void TestRControlePreEmbarqueV2::printSendsThePagesToThePrinter()
{
    m_form->show();
    // Date and destination are set directly; keyboard entry is covered by the preview test.
    m_form->cxDateEditData()->setDate(QDate(2024, 3, 5));
    m_form->DBLookupComboBox1()->setKeyValue(China);
    int printedPages = -1;
    // Records the page count handed to the print dialog hook; the hook is cleared right after the
    // click so later tests run without it.
    PrinterDevice::setDialogHook([&](QPrinter &, int pageCount, QWidget *) {
        printedPages = pageCount;
        return false;
    });
    QTest::mouseClick(m_form->B_Imprime(), Qt::LeftButton);
    PrinterDevice::setDialogHook({});
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    QCOMPARE(printedPages, 3);
    // After the click the report's device stays set to the printer.
    QCOMPARE(m_form->ppRelatorio()->deviceType(), u"Printer"_s);
}

void TestRControlePreEmbarqueV2::writeReportToFiles_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("order");
    QTest::addColumn<int>("pages");
    // Order 0 selects every order: Alcatra on one page and Picanha on two, three pages in all.
    QTest::addRow("pdf, every order") << u"PDF"_s << QDate(2024, 3, 5) << 0.0 << 3;
    QTest::addRow("archive, one order") << u"Archive"_s << QDate(2024, 3, 5) << 101.0 << 1;
    // A day with no orders still produces one page.
    QTest::addRow("archive, a day without orders") << u"Archive"_s << QDate(2024, 1, 1) << 0.0 << 1;
}

void TestRControlePreEmbarqueV2::writeReportToFiles()
{
    QFETCH(QString, device);
    QFETCH(QDate, date);
    QFETCH(double, order);
    QFETCH(int, pages);
    // The data tag names the file, for example "out-pdf,_every_order", so the rows do not
    // overwrite each other.
    const QString file = m_dir.filePath(u"out-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    // The selection is {company, date, destination, order}; writing bypasses the form's controls.
    m_form->run()->writeReport({Company, date, China, order}, device, file);
    QVERIFY(QFileInfo(file).size() > 0);
    if (device == u"Archive"_s) {
        // Archive output is loaded back, so its page count is checked in the file itself as well
        // as in the runner.
        const PageModel model = ReportArchive::load(file);
        QCOMPARE(model.pageCount(), pages);
    }
    QCOMPARE(m_form->run()->runner()->pages()->pageCount(), pages);
    // Writing to a file never shows the form.
    QVERIFY(!m_form->isVisible());
}

void TestRControlePreEmbarqueV2::writeReportRefusesWhatTheListsDoNotHold_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<double>("destination");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("message");
    // Company 2 is absent from the list of companies the user may see, so it is refused even
    // though the list has other entries.
    QTest::addRow("company not permitted") << 2.0 << China << u"PDF"_s << u"A empresa 2 não existe"_s;
    QTest::addRow("unknown destination") << Company << 99.0 << u"PDF"_s << u"O destino 99 não existe"_s;
    // Destination 12 is refused like an unknown one, because the list holds real destinations
    // only.
    QTest::addRow("domestic destination") << Company << 12.0 << u"PDF"_s << u"O destino 12 não existe"_s;
    QTest::addRow("unknown device") << Company << China << u"Text"_s << u"Dispositivo de saída desconhecido"_s;
}

void TestRControlePreEmbarqueV2::writeReportRefusesWhatTheListsDoNotHold()
{
    QFETCH(double, company);
    QFETCH(double, destination);
    QFETCH(QString, device);
    QFETCH(QString, message);
    // Key set 1 is seeded so the test can check that a refused run leaves it as it was.
    addKey(*m_connection, 1, 4242);
    const QString file = m_dir.filePath(u"refused.pdf"_s);
    try {
        m_form->run()->writeReport({company, QDate(2024, 3, 5), destination, 0}, device, file);
        QFAIL("no error");
    } catch (const ModuleError &e) {
        // Only the start of the message is compared, so any detail the run appends does not
        // matter.
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    QCOMPARE(keySet(*m_connection, 1), QList<qint64>{4242});
    QVERIFY(!QFile::exists(file));
}

void TestRControlePreEmbarqueV2::databaseErrorMidRunKeepsTheEarlierKeySetAndWritesNothing()
{
    // A first run fills both key sets; then the slaughter-lot statement loses a table.
    m_form->run()->writeReport({Company, QDate(2024, 3, 5), China, 0}, u"Archive"_s, m_dir.filePath(u"first.raf"_s));
    // Key set 2 as the successful first run left it; the failing run must not change it.
    const QList<qint64> lots = keySet(*m_connection, 2);
    QVERIFY(!lots.isEmpty());
    // After the rename, the statement that reads the slaughter lots fails partway through the
    // second run.
    exec(*m_connection, u"ALTER TABLE kerva_pec.quarteio RENAME TO quarteio_fora"_s);
    // The guard renames the table back even when QFAIL or a failed check returns early, so later
    // tests see the fixture intact.
    const auto restore = qScopeGuard(
        [this] { exec(*m_connection, u"ALTER TABLE kerva_pec.quarteio_fora RENAME TO quarteio"_s); });

    const QString file = m_dir.filePath(u"second.pdf"_s);
    try {
        // Russia is chosen so that key set 1 gets refilled with different keys before the failure.
        m_form->run()->writeReport({Company, QDate(2024, 3, 5), Russia, 0}, u"PDF"_s, file);
        QFAIL("no error");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().contains(u"quarteio"_s), qPrintable(e.message()));
    }
    QCOMPARE(keySet(*m_connection, 1), QList<qint64>{304});  // refilled for Russia
    QCOMPARE(keySet(*m_connection, 2), lots);                // as the first run left it
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestRControlePreEmbarqueV2)
#include "tst_rcontrolepreembarquev2.moc"
