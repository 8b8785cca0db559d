// Printing through a real print system: a CUPS server of the test's own with cups-pdf
// queues (an A4 one, a Letter one, one that refuses jobs, one paused). The demo report is
// printed by the host program's batch command and through the report window's print
// dialog, driven by a timer; the PDF files cups-pdf writes are read back with pdftotext:
// how many sheets, which "Página n de m" on each, and on what paper.
#include "privatecupsserver.h"

#include "common/formatsettings.h"
#include "data/connection.h"
#include "data/query.h"
#include "framework/messagedialog.h"
#include "framework/runprogressdialog.h"
#include "framework/tdblookupcombobox.h"
#include "reportengine/report.h"
#include "reports/tf_rcontrolepreembarquev2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The user that demo-db creates. Every host run and the form's connection log in with it.
const char *const DemoUser = "DEMO";
// Passed as a Float parameter to kerva_set_empresa in printFromForm. The host runs give it as the
// text "1".
constexpr double Company = 1;

// One word of pdftotext's -bbox output, with its position on the page.
struct Word
{
    QRectF box;  // points
    // The word as pdftotext wrote it between the tags, with no entity decoding.
    QString text;
};

// One page of a printed PDF. Words keep the order pdftotext emitted them, which pageLabel relies
// on.
struct Sheet
{
    QSizeF size;  // points
    // Filled by readSheets from the word tags that follow this sheet's page tag.
    QList<Word> words;
};

// Runs pdftotext -bbox and reads its XHTML from stdout. A failure or a timeout returns no sheets,
// which checkPrinted reports as a wrong sheet count.
QList<Sheet> readSheets(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // Two alternatives: a page tag with width and height in groups 1 and 2, or a word tag with its
    // corners in groups 3 to 6 and its text in group 7. The attributes must appear in exactly this
    // order for a match.
    static const QRegularExpression tag(
        uR"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<Sheet> sheets;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An empty group 1 means the word alternative matched.
        if (!m.captured(1).isEmpty()) {
            sheets.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!sheets.isEmpty()) {
            const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
            // xMin/yMin and xMax/yMax are the opposite corners, so the QRectF spans the word's
            // whole box.
            sheets.last().words.append({QRectF(from, to), m.captured(7)});
        }
    }
    return sheets;
}

// "Página n de m" on a sheet: n and m, or {0, 0}.
QPair<int, int> pageLabel(const Sheet &sheet, const Word **label)
{
    // The scan looks for four words in a row: "Página", n, "de", m. For example, "Página" "2" "de"
    // "7" gives {2, 7}, with *label set to the "Página" word. i + 3 < size keeps all four indexes
    // in range. *label is written only when a match is found, and it points into sheet.words, so
    // it lives as long as the sheet does.
    const QList<Word> &w = sheet.words;
    for (qsizetype i = 0; i + 3 < w.size(); ++i)
        if (w.at(i).text == u"Página"_s && w.at(i + 2).text == u"de"_s) {
            *label = &w.at(i);
            // toInt gives 0 for words that are not digits, so a broken label compares unequal.
            return {w.at(i + 1).text.toInt(), w.at(i + 3).text.toInt()};
        }
    return {0, 0};
}

// A whole-word match only; "Revisão" inside a longer word does not count.
bool hasWord(const Sheet &sheet, const QString &text)
{
    for (const Word &w : sheet.words)
        if (w.text == text)
            return true;
    return false;
}

// A paper by its name, in points, short side first.
QSizeF paperPoints(const QString &paper)
{
    // Any name other than "Letter" gets the A4 size. checkPrinted turns each sheet upright before
    // comparing against this.
    return paper == u"Letter"_s ? QSizeF(612, 792) : QSizeF(595.28, 841.89);
}

} // namespace

// initTestCase starts one private print server with four queues and picks a report day. The batch
// tests run the host executable. The dialog tests build the report window in this process: its
// print dialog is modal, so the timers m_driver and m_nestedDriver answer it from inside its own
// event loop. m_deadline closes whatever is left open. Messages that would be shown in boxes are
// collected in m_messages instead.
class TestPrintEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void batchPrintsTheAskedPages_data();
    void batchPrintsTheAskedPages();
    void batchFailuresAreSaidAloud_data();
    void batchFailuresAreSaidAloud();
    void pausedQueueSaysTheJobWaits();
    void dialogPrintsTheAskedPages_data();
    void dialogPrintsTheAskedPages();
    void dialogSaysWhenTheQueueRefuses();
    void dialogSaysWhenTheServerStopped();
    void cancelledWhilePrintingSendsNothing();

private:
    QProcessEnvironment hostEnvironment() const;
    bool runHost(const QStringList &arguments, int *exitCode, QString *output);
    bool findReportDay();
    // Checks the sheets of job `job`'s PDF: report pages `pages` of m_pageCount in order,
    // the landscape report on `paper`, and at full size unless `fitted`.
    void checkPrinted(int job, const QList<int> &pages, const QString &paper, bool fitted);
    // Runs `action` on the print dialog once it is open, and `settings` on its page
    // settings window when the action opens it. Any window left open is closed.
    void answerDialog(std::function<void(QPrintDialog *)> action);
    void printFromForm();
    static int jobOf(const QString &notice);

    // Started in initTestCase. dialogSaysWhenTheServerStopped stops it, and init starts it again
    // for the next test.
    PrivateCupsServer m_server;
    QTemporaryDir m_dir;
    // Created by the demo-db run in findReportDay, not by a fixture.
    QString m_db;
    // m_date, m_destination and m_pageCount are set together by findReportDay. m_pageCount is the
    // m that every "Página n de m" on a printed sheet must show.
    QDate m_date;
    int m_destination = 0;
    int m_pageCount = 0;
    // The output folder's files before any job ran, so cleanupTestCase removes only the new ones.
    QStringList m_outputsBefore;
    bool m_outputFolderExisted = false;
    // The form keeps a raw pointer to this connection, which is why cleanup and cleanupTestCase
    // reset m_form before m_connection.
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<TF_RControlePreEmbarqueV2> m_form;
    // Filled by the MessageDialog handler and by m_deadline. Dialog tests expect it empty, or
    // holding exactly the one failure message.
    QStringList m_messages;
    QTimer m_driver;
    // Set by answerDialog. The driver runs it at most once per dialog.
    std::function<void(QPrintDialog *)> m_action;
    // The dialog already handed to m_action, so the 50 ms driver does not answer it again while it
    // closes. QPointer turns null once the dialog is destroyed.
    QPointer<QPrintDialog> m_answered;
    QTimer m_nestedDriver;
    // Runs on the page settings window that the print dialog's properties button opens.
    std::function<void(QDialog *)> m_nestedAction;
    QTimer m_deadline;
    // Taken from the --pdf export's first sheet in findReportDay, and used as the full-size
    // reference for every printed label.
    double m_labelWidth = 0;  // "Página" at the report's own size, points
};

QProcessEnvironment TestPrintEndToEnd::hostEnvironment() const
{
    // systemEnvironment reads the process environment at call time, so it includes the secrets and
    // CUPS_SERVER that initTestCase sets with qputenv.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QString::fromUtf8(PREEMBARQUE_MODULE_PATH));
    return env;
}

// Returns false only when the host is still running after two minutes. It is killed then, and
// exitCode and output are left unchanged. Otherwise output holds stdout followed by stderr.
bool TestPrintEndToEnd::runHost(const QStringList &arguments, int *exitCode, QString *output)
{
    QProcess host;
    host.setProcessEnvironment(hostEnvironment());
    host.start(QString::fromUtf8(PREEMBARQUE_HOST_PATH), arguments);
    if (!host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
        return false;
    }
    *exitCode = host.exitCode();
    *output = QString::fromLocal8Bit(host.readAllStandardOutput() + host.readAllStandardError());
    return true;
}

// A day of the demo plant whose report runs a few pages: enough for "2,5", few enough to
// keep the jobs quick.
bool TestPrintEndToEnd::findReportDay()
{
    // demo-db builds the database and prints a summary. Every listed day of company 1 is tried
    // with destinations 1 to 8, and the first report of 5 to 10 pages is kept.
    int code = 0;
    QString summary;
    if (!runHost({u"demo-db"_s, m_db, u"--user"_s, QString::fromLatin1(DemoUser)}, &code, &summary) || code != 0)
        return false;
    // Matches an indented summary line that starts with a dd/mm/yyyy date followed by ": empresa
    // 1:". MultilineOption lets ^ match at each line start.
    static const QRegularExpression day(uR"(^\s+(\d\d/\d\d/\d{4}): empresa 1:)"_s, QRegularExpression::MultilineOption);
    for (auto it = day.globalMatch(summary); it.hasNext();) {
        const QString date = it.next().captured(1);
        for (int destination = 1; destination <= 8; ++destination) {
            const QString pdf = m_dir.filePath(u"probe.pdf"_s);
            QString output;
            // A day and destination that fail to export are skipped, not treated as errors.
            if (!runHost({u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s, QString::fromLatin1(DemoUser),
                          u"--company"_s, u"1"_s, u"--date"_s, date, u"--destination"_s, QString::number(destination),
                          u"--pdf"_s, pdf},
                         &code, &output)
                || code != 0)
                continue;
            const QList<Sheet> sheets = readSheets(pdf);
            const int pages = int(sheets.size());
            const Word *label = nullptr;
            // At least 5 pages, so the "2,5" rows have a page 5. At most 10, so every job stays
            // short and "2,40" lies past the end. The first sheet must read "Página 1", so label
            // is set before it is used.
            if (pages >= 5 && pages <= 10 && pageLabel(sheets.first(), &label).first == 1) {
                // The PDF export draws the report at its own size, so this width is the reference
                // for checkPrinted's size check.
                m_labelWidth = label->box.width();
                m_date = QDate::fromString(date, u"dd/MM/yyyy"_s);
                m_destination = destination;
                m_pageCount = pages;
                return true;
            }
        }
    }
    // No suitable day fails initTestCase through the QVERIFY2 that calls this.
    return false;
}

void TestPrintEndToEnd::initTestCase()
{
    // Without the print server's prerequisites the whole class is skipped, not failed.
    const QString missing = PrivateCupsServer::missingPrerequisite();
    if (!missing.isEmpty())
        QSKIP(qPrintable(u"teste de impressão pulado: "_s + missing));
    if (!m_server.start())
        QSKIP(qPrintable(u"teste de impressão pulado: o cupsd não pôde iniciar aqui: "_s + m_server.why()));
    // Before anything in this process asks the print system: libcups keeps the server.
    qputenv("CUPS_SERVER", m_server.address().toLatin1());
    // Both secrets come from this process's environment: the host runs inherit them, and
    // printFromForm reads them back.
    qputenv("PREEMBARQUE_PASSWORD", "senha-da-impressao");
    qputenv("PREEMBARQUE_ROLE_PASSWORD", "PAPELIMPRESSAO01");
    // Two working queues with different papers, one set to refuse jobs and one set to hold them.
    // The lines below give the last two those states.
    for (const auto &[queue, paper] : {std::pair{u"PE-A4"_s, u"A4"_s}, {u"PE-Letter"_s, u"Letter"_s},
                                       {u"PE-Recusa"_s, u"A4"_s}, {u"PE-Pausa"_s, u"A4"_s}})
        QVERIFY2(m_server.addQueue(queue, paper), qPrintable(m_server.why()));
    // PE-A4 becomes the default queue; the "default queue" row relies on this.
    QVERIFY2(m_server.client(u"lpadmin"_s, {u"-d"_s, u"PE-A4"_s}), qPrintable(m_server.why()));
    // The queue stays known but refuses new jobs, which gives the "recusou o trabalho" failures.
    QVERIFY2(m_server.client(u"cupsreject"_s, {u"PE-Recusa"_s}), qPrintable(m_server.why()));
    // A disabled queue still accepts jobs but holds them pending, which pausedQueueSaysTheJobWaits
    // checks.
    QVERIFY2(m_server.client(u"cupsdisable"_s, {u"PE-Pausa"_s}), qPrintable(m_server.why()));

    // If the folder is new, cleanupTestCase removes it again.
    const QDir output(PrivateCupsServer::outputFolder());
    m_outputFolderExisted = output.exists();
    m_outputsBefore = output.entryList(QDir::Files);

    m_db = m_dir.filePath(u"plant.db"_s);
    QVERIFY2(findReportDay(), "no day of the demo plant has a report of 5 to 10 pages");

    // The report window in this process uses the Brazilian number and date conventions.
    FormatSettings::current() = FormatSettings::brazilian();
    // Messages that would open a box are recorded instead, so no blocking box stops a test and
    // each test can check the exact text.
    MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) { m_messages << text; });
    m_driver.setInterval(50);
    // Runs every 50 ms, even inside the print dialog's modal loop. It acts only when the top modal
    // widget is a print dialog that has not been answered yet and an action is set.
    connect(&m_driver, &QTimer::timeout, this, [this] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_answered || !m_action)
            return;
        m_answered = dialog;
        m_action(dialog);
    });
    // Never hangs: whatever is still open after a minute is closed, and the test fails.
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(60000);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // The loop closes modal windows one after another until none is left. Each title goes into
        // m_messages, so the test's check on m_messages reports what stayed open.
        while (QWidget *modal = QApplication::activeModalWidget()) {
            m_messages << u"janela sem resposta: "_s + modal->windowTitle();
            modal->close();
        }
    });
    m_nestedDriver.setInterval(50);
    // The page settings window is recognised by its pageSizeCombo child. The driver stops before
    // acting, so the action runs only once.
    connect(&m_nestedDriver, &QTimer::timeout, this, [this] {
        auto *settings = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!settings || !settings->findChild<QComboBox *>(u"pageSizeCombo"_s) || !m_nestedAction)
            return;
        m_nestedDriver.stop();
        m_nestedAction(settings);
    });
}

void TestPrintEndToEnd::cleanupTestCase()
{
    // Widgets and the connection go before the server stops.
    m_form.reset();
    m_connection.reset();
    m_server.stop();
    // Only the files these jobs wrote go; a folder cups-pdf made for them goes too.
    QDir output(PrivateCupsServer::outputFolder());
    // Only files that are new since initTestCase and whose names contain "-job_" are removed.
    // Anything else in the shared folder stays.
    for (const QString &file : output.entryList(QDir::Files))
        if (!m_outputsBefore.contains(file) && file.contains(u"-job_"_s))
            output.remove(file);
    // QDir::rmdir removes only an empty folder, so a folder that holds other files stays.
    if (!m_outputFolderExisted)
        output.rmdir(output.path());
}

void TestPrintEndToEnd::init()
{
    // Actions from the previous test are cleared, so a stray dialog is not answered with an old
    // action.
    m_messages.clear();
    m_action = nullptr;
    m_nestedAction = nullptr;
    // A previous test may have stopped the server, so it is started again before the next one.
    if (!m_server.running())
        QVERIFY2(m_server.start(), qPrintable(m_server.why()));
}

void TestPrintEndToEnd::cleanup()
{
    // The timers stop before the form is destroyed, so no timer acts on a window being torn down.
    m_driver.stop();
    m_nestedDriver.stop();
    m_deadline.stop();
    // The form is reset before the connection, because it holds a pointer to it.
    m_form.reset();
    m_connection.reset();
}

int TestPrintEndToEnd::jobOf(const QString &notice)
{
    // Takes n from a notice such as "(trabalho 12)". A notice without that part gives 0, which
    // checkPrinted rejects.
    static const QRegularExpression job(uR"(\(trabalho (\d+)\))"_s);
    return job.match(notice).captured(1).toInt();
}

void TestPrintEndToEnd::checkPrinted(int job, const QList<int> &pages, const QString &paper, bool fitted)
{
    QVERIFY2(job > 0, "no job number");
    // The server waits for the PDF of that job. An empty path means the job produced no file in
    // time.
    const QString pdf = m_server.waitForOutput(job);
    QVERIFY2(!pdf.isEmpty(), qPrintable(m_server.why()));
    const QList<Sheet> sheets = readSheets(pdf);
    // The file is removed once read, so the output folder does not fill up over the tests.
    QFile::remove(pdf);
    // One sheet for each entry. Copies show up as repeats, for example {1, 2, 1, 2} for two
    // collated copies of pages 1 and 2.
    QCOMPARE(sheets.size(), pages.size());
    const QSizeF expected = paperPoints(paper);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const Sheet &sheet = sheets.at(i);
        // Each sheet is compared in portrait: a landscape 841.89 x 595.28 sheet becomes 595.28 x
        // 841.89 and matches A4. A tolerance of 1.5 points covers rounding in the PDF.
        const QSizeF upright = sheet.size.width() < sheet.size.height() ? sheet.size : sheet.size.transposed();
        QVERIFY2(qAbs(upright.width() - expected.width()) < 1.5 && qAbs(upright.height() - expected.height()) < 1.5,
                 qPrintable(u"sheet %1 is %2 x %3 pt"_s.arg(i + 1).arg(sheet.size.width()).arg(sheet.size.height())));
        const Word *label = nullptr;
        // Each sheet must carry the expected page number, out of the whole report's page count, so
        // a partial print still says "de m".
        QCOMPARE(pageLabel(sheet, &label), qMakePair(pages.at(i), m_pageCount));
        // Landscape: on an upright sheet the lines run up the page.
        const bool uprightSheet = sheet.size.width() < sheet.size.height();
        // A box taller than it is wide means "Página" is written along the sheet's long side.
        const bool risingText = label->box.height() > label->box.width();
        QVERIFY2(uprightSheet == risingText, "the report is not landscape on the sheet");
        // The hand-filled review column and the page number are on the sheet, whole.
        QVERIFY(hasWord(sheet, u"Revisão"_s));
        for (const Word &w : sheet.words)
            QVERIFY2(QRectF(QPointF(), sheet.size).adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box), qPrintable(w.text));
        // Against the PDF export of the same report: the same size, or smaller when fitted.
        const double length = std::max(label->box.width(), label->box.height());
        if (fitted)
            QVERIFY2(length < m_labelWidth * 0.97, qPrintable(QString::number(length)));
        else
            QVERIFY2(qAbs(length - m_labelWidth) < 0.75, qPrintable(QString::number(length)));
    }
}

void TestPrintEndToEnd::batchPrintsTheAskedPages_data()
{
    QTest::addColumn<QStringList>("options");
    // The existing note applies; m_pageCount is only known at run time, so the row cannot list the
    // pages itself.
    QTest::addColumn<QList<int>>("pages");  // empty: every page, once
    QTest::addColumn<QString>("paper");
    QTest::addRow("all pages") << QStringList{u"--printer"_s, u"PE-A4"_s} << QList<int>{} << u"A4"_s;
    QTest::addRow("2-3") << QStringList{u"--printer"_s, u"PE-A4"_s, u"--pages"_s, u"2-3"_s} << QList<int>{2, 3}
                         << u"A4"_s;
    QTest::addRow("2,5") << QStringList{u"--printer"_s, u"PE-A4"_s, u"--pages"_s, u"2,5"_s} << QList<int>{2, 5}
                         << u"A4"_s;
    QTest::addRow("2 copies") << QStringList{u"--printer"_s, u"PE-A4"_s, u"--pages"_s, u"1-2"_s, u"--copies"_s, u"2"_s}
                              << QList<int>{1, 2, 1, 2} << u"A4"_s;
    // The Letter queue still gets A4 sheets, and checkPrinted is called unfitted for batch runs.
    QTest::addRow("letter queue keeps A4") << QStringList{u"--printer"_s, u"PE-Letter"_s, u"--pages"_s, u"1"_s}
                                           << QList<int>{1} << u"A4"_s;
    // --printer without a name, followed by --pages, sends the job to the default queue, PE-A4.
    QTest::addRow("default queue") << QStringList{u"--printer"_s, u"--pages"_s, u"3"_s} << QList<int>{3} << u"A4"_s;
}

void TestPrintEndToEnd::batchPrintsTheAskedPages()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, pages);
    QFETCH(QString, paper);
    // An empty list is expanded here, once m_pageCount is known.
    if (pages.isEmpty())
        for (int p = 1; p <= m_pageCount; ++p)
            pages << p;
    int code = 0;
    QString output;
    QVERIFY(runHost(QStringList{u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s,
                                QString::fromLatin1(DemoUser), u"--company"_s, u"1"_s, u"--date"_s,
                                m_date.toString(u"dd/MM/yyyy"_s), u"--destination"_s, QString::number(m_destination)}
                        + options,
                    &code, &output));
    QVERIFY2(code == 0, qPrintable(output));
    // options[1] is the queue when it starts with "PE-". In the default-queue row it is "--pages",
    // so PE-A4 is expected.
    const QString queue = options.value(1).startsWith(u"PE-"_s) ? options.at(1) : u"PE-A4"_s;
    QVERIFY2(output.startsWith(u"Relatório enviado à impressora %1 (trabalho "_s.arg(queue)), qPrintable(output));
    // A batch run never fits the report to the paper, so its labels must match the export's size.
    checkPrinted(jobOf(output), pages, paper, false);
}

void TestPrintEndToEnd::batchFailuresAreSaidAloud_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::addRow("queue refuses") << QStringList{u"--printer"_s, u"PE-Recusa"_s}
                                   << u"preembarque: A impressora PE-Recusa recusou o trabalho: "_s;
    QTest::addRow("no such queue") << QStringList{u"--printer"_s, u"PE-Nada"_s}
                                   << u"preembarque: A impressora \"PE-Nada\" não existe no serviço de impressão"_s;
    // Page 40 lies past any report findReportDay accepts, which has 10 pages at most.
    QTest::addRow("page past the end") << QStringList{u"--printer"_s, u"PE-A4"_s, u"--pages"_s, u"2,40"_s}
                                       << u"preembarque: A página 40 não existe: o relatório tem "_s;
}

void TestPrintEndToEnd::batchFailuresAreSaidAloud()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    int code = 0;
    QString output;
    QVERIFY(runHost(QStringList{u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s,
                                QString::fromLatin1(DemoUser), u"--company"_s, u"1"_s, u"--date"_s,
                                m_date.toString(u"dd/MM/yyyy"_s), u"--destination"_s, QString::number(m_destination)}
                        + options,
                    &code, &output));
    // Print failures give exit 1, as other failures after the arguments were accepted do.
    QCOMPARE(code, 1);
    QVERIFY2(output.contains(message), qPrintable(output));
}

void TestPrintEndToEnd::pausedQueueSaysTheJobWaits()
{
    int code = 0;
    QString output;
    QVERIFY(runHost({u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s, QString::fromLatin1(DemoUser),
                     u"--company"_s, u"1"_s, u"--date"_s, m_date.toString(u"dd/MM/yyyy"_s), u"--destination"_s,
                     QString::number(m_destination), u"--printer"_s, u"PE-Pausa"_s, u"--pages"_s, u"1"_s},
                    &code, &output));
    // A paused queue is not a failure: the run succeeds and warns that the job is waiting.
    QVERIFY2(code == 0, qPrintable(output));
    QVERIFY2(output.contains(u"A impressora está pausada: o trabalho aguarda na fila"_s), qPrintable(output));
    const int job = jobOf(output);
    // The job is left pending, not printed, while the queue is disabled.
    QCOMPARE(m_server.jobState(job), 3);  // pending
    // The held job is cancelled so it does not stay in the queue.
    QVERIFY2(m_server.client(u"cancel"_s, {QString::number(job)}), qPrintable(m_server.why()));
}

// Must be called before printFromForm, because the click there opens the modal dialog and blocks
// until it closes. The wrapped action stops the driver first, so it runs only once, and the
// deadline starts so a dialog left open is closed after a minute.
void TestPrintEndToEnd::answerDialog(std::function<void(QPrintDialog *)> action)
{
    m_answered = nullptr;
    m_action = [this, action](QPrintDialog *dialog) {
        m_driver.stop();
        action(dialog);
    };
    m_driver.start();
    m_deadline.start();
}

void TestPrintEndToEnd::printFromForm()
{
    // A fresh connection for each dialog test. The after-connect statements set the role with the
    // role password, then the number settings, then the company, in that order.
    m_connection = std::make_unique<Connection>();
    m_connection->setDatabase(u"sqlite:"_s + m_db);
    m_connection->setUserName(QString::fromLatin1(DemoUser));
    m_connection->setPassword(qEnvironmentVariable("PREEMBARQUE_PASSWORD"));
    m_connection->setAfterConnect([](Connection &c) {
        Query q(&c);
        q.setSql(u"select kerva_set_role(:senha)"_s);
        q.setParam(u"senha"_s, qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD"), ParamType::Text);
        q.execSql();
        q.setSql(u"select kerva_set_nls_parameters()"_s);
        q.execSql();
        q.setSql(u"select kerva_set_empresa(:empresa)"_s);
        q.setParam(u"empresa"_s, Company, ParamType::Float);
        q.execSql();
    });
    // The form is given an open connection.
    m_connection->open();
    m_form = std::make_unique<TF_RControlePreEmbarqueV2>(nullptr, m_connection.get());
    m_form->show();
    m_form->cxDateEditData()->setDate(m_date);
    m_form->DBLookupComboBox1()->setKeyValue(m_destination);
    // The tests read the results as soon as this click returns, so the whole print flow, dialogs
    // included, runs inside the click through the timers set up beforehand.
    QTest::mouseClick(m_form->B_Imprime(), Qt::LeftButton);
}

void TestPrintEndToEnd::dialogPrintsTheAskedPages_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("pages");  // empty: "Imprimir tudo"
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("settings");  // page settings: "" not opened, else the paper chosen there
    QTest::addColumn<QList<int>>("printed");  // empty: every page
    QTest::addColumn<QString>("paper");
    QTest::addRow("all pages") << u"PE-A4"_s << QString() << 1 << QString() << QList<int>{} << u"A4"_s;
    QTest::addRow("2-3") << u"PE-A4"_s << u"2-3"_s << 1 << QString() << QList<int>{2, 3} << u"A4"_s;
    QTest::addRow("2,5") << u"PE-A4"_s << u"2,5"_s << 1 << QString() << QList<int>{2, 5} << u"A4"_s;
    QTest::addRow("2 copies") << u"PE-A4"_s << u"1,3"_s << 2 << QString() << QList<int>{1, 3, 1, 3} << u"A4"_s;
    QTest::addRow("letter queue keeps A4") << u"PE-Letter"_s << u"1"_s << 1 << QString() << QList<int>{1} << u"A4"_s;
    QTest::addRow("letter queue, A4 confirmed") << u"PE-Letter"_s << u"2"_s << 1 << u"A4"_s << QList<int>{2} << u"A4"_s;
    // Choosing Letter in the page settings makes the report fit the smaller paper. checkPrinted
    // then expects smaller labels and Letter sheets.
    QTest::addRow("letter chosen: fitted") << u"PE-Letter"_s << u"1-2"_s << 1 << u"Letter"_s << QList<int>{1, 2}
                                           << u"Letter"_s;
}

void TestPrintEndToEnd::dialogPrintsTheAskedPages()
{
    QFETCH(QString, queue);
    QFETCH(QString, pages);
    QFETCH(int, copies);
    QFETCH(QString, settings);
    QFETCH(QList<int>, printed);
    QFETCH(QString, paper);
    if (printed.isEmpty())
        for (int p = 1; p <= m_pageCount; ++p)
            printed << p;
    // These are filled inside the dialog action and checked once printFromForm returns. paperShown
    // stays -1 unless the page settings window was opened.
    QString title, allPages;
    int paperShown = -1;
    // Captures by reference; this is valid because printFromForm runs the dialog before this test
    // goes on.
    answerDialog([&](QPrintDialog *dialog) {
        title = dialog->windowTitle();
        allPages = dialog->findChild<QRadioButton *>(u"printAll"_s)->text();
        auto *printers = dialog->findChild<QComboBox *>(u"printers"_s);
        // The queue is found by its listed name.
        printers->setCurrentIndex(printers->findText(queue));
        if (!pages.isEmpty()) {
            dialog->findChild<QRadioButton *>(u"pagesRadioButton"_s)->setChecked(true);
            dialog->findChild<QLineEdit *>(u"pagesLineEdit"_s)->setText(pages);
        }
        dialog->findChild<QSpinBox *>(u"copies"_s)->setValue(copies);
        // Collation makes the copies come out as whole sets, for example 1, 3, 1, 3.
        dialog->findChild<QCheckBox *>(u"collate"_s)->setChecked(true);
        if (!settings.isEmpty()) {
            // Set before the properties click, because that click opens the page settings window
            // modally and only returns after the nested driver has accepted it.
            m_nestedAction = [&](QDialog *window) {
                auto *papers = window->findChild<QComboBox *>(u"pageSizeCombo"_s);
                // The paper shown when the window opens is recorded before the chosen one is
                // selected.
                paperShown = papers->currentData().value<QPageSize>().id();
                const QPageSize::PageSizeId wanted = settings == u"Letter"_s ? QPageSize::Letter : QPageSize::A4;
                for (int i = 0; i < papers->count(); ++i)
                    if (papers->itemData(i).value<QPageSize>().id() == wanted)
                        papers->setCurrentIndex(i);
                window->accept();
            };
            m_nestedDriver.start();
            dialog->findChild<QPushButton *>(u"properties"_s)->click();
        }
        // Accepting the print dialog starts the job, with the queue, pages, copies and paper set
        // above.
        dialog->accept();
    });
    printFromForm();
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    QCOMPARE(title, u"Imprimir"_s);
    QCOMPARE(allPages, u"Imprimir tudo"_s);
    if (!settings.isEmpty())
        QCOMPARE(paperShown, int(QPageSize::A4));  // the report's paper, not the queue's Letter
    const QString notice = m_form->L_Status()->text();
    QVERIFY2(notice.startsWith(u"Relatório enviado à impressora %1 (trabalho "_s.arg(queue)), qPrintable(notice));
    // Only a paper other than A4 makes the report shrink. The notice names the US Letter fit
    // exactly then.
    const bool fitted = paper != u"A4"_s;
    QCOMPARE(notice.contains(u"foi ajustado ao papel US Letter"_s), fitted);
    checkPrinted(jobOf(notice), printed, paper, fitted);
}

void TestPrintEndToEnd::dialogSaysWhenTheQueueRefuses()
{
    answerDialog([](QPrintDialog *dialog) {
        auto *printers = dialog->findChild<QComboBox *>(u"printers"_s);
        printers->setCurrentIndex(printers->findText(u"PE-Recusa"_s));
        dialog->accept();
    });
    printFromForm();
    // A refused job gives exactly one message, and the status line stays empty because nothing was
    // sent.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().startsWith(u"A impressora PE-Recusa recusou o trabalho: "_s), qPrintable(m_messages.first()));
    QVERIFY(m_form->L_Status()->text().isEmpty());
}

void TestPrintEndToEnd::dialogSaysWhenTheServerStopped()
{
    answerDialog([this](QPrintDialog *dialog) {
        auto *printers = dialog->findChild<QComboBox *>(u"printers"_s);
        printers->setCurrentIndex(printers->findText(u"PE-A4"_s));
        // The server stops after the queue is chosen and before the dialog is accepted, so the
        // failure arises while the job is being sent.
        m_server.stop();
        dialog->accept();
    });
    printFromForm();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().startsWith(u"A impressora PE-A4 não recebeu o trabalho: o serviço de impressão não responde"_s),
             qPrintable(m_messages.first()));
    QVERIFY(m_form->L_Status()->text().isEmpty());
}

// "Cancelar" while the pages go to the queue: the job is held and then cancelled, so
// nothing reaches the printer, and a cancel is no error.
void TestPrintEndToEnd::cancelledWhilePrintingSendsNothing()
{
    // The last job number before this test. The check at the end only looks at a job created by
    // this print.
    const int before = m_server.lastJob();
    // The progress dialog shows at once, not after a delay. The guard restores the default even
    // when a check below ends the test early.
    RunProgressDialog::setShowAfterForTesting(0);
    const auto restore = qScopeGuard([] { RunProgressDialog::setShowAfterForTesting(-1); });
    QString pressedAt;
    QTimer presser;
    // The dialog is cancelled once, when its label first says a page is being printed, and that
    // label is recorded.
    connect(&presser, &QTimer::timeout, this, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (pressedAt.isEmpty() && progress && progress->labelText().startsWith(u"Imprimindo: página"_s)) {
            pressedAt = progress->labelText();
            progress->cancel();
        }
    });
    // An interval of 0 fires on every pass of the event loop, including the modal loops the print
    // opens.
    presser.start(0);
    answerDialog([](QPrintDialog *dialog) {
        auto *printers = dialog->findChild<QComboBox *>(u"printers"_s);
        printers->setCurrentIndex(printers->findText(u"PE-A4"_s));
        dialog->accept();
    });
    printFromForm();
    presser.stop();
    QVERIFY2(!pressedAt.isEmpty(), "the progress dialog never showed the pages being printed");
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    QCOMPARE(m_form->L_Status()->text(), u"Relatório cancelado: nada foi impresso nem gravado."_s);
    const int job = m_server.lastJob();
    // A job may or may not have been created before the cancel. If one was, it must be the only
    // new job, and it must end cancelled.
    if (job > before) {
        QCOMPARE(job, before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.jobState(job), 7, 20000);  // cancelled, never printed
    }
}

// QTEST_MAIN creates the QApplication that the report window and the print dialogs need.
QTEST_MAIN(TestPrintEndToEnd)
#include "tst_print_e2e.moc"
