// The exports a host with a form of its own uses: the report window's two lists without a
// window, and stopping a report run from the progress function.
#include "moduleloader.h"
#include "reports/reportfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What the progress function does, and on which call.
struct CancelPlan
{
    // Together with done, picks out the single progress call that triggers the cancel; every other
    // call returns without doing anything.
    int stage = 0;
    int done = 0;
    // When set, the cancel comes from a new thread that is joined at once, so the progress call
    // still waits for it. The test expects that call to be refused with 1 and the run to finish.
    bool fromAnotherThread = false;
    PreEmbarqueCancelRunFn cancel = nullptr;
    // Stays -1 if the chosen call never comes, so it matches neither the expected 0 nor the
    // expected 1.
    int answer = -1;  // what PreEmbarqueCancelRun returned
};

// Registered through SetProgress, with context pointing at the CancelPlan given there. The third
// argument is ignored.
void progress(int stage, int done, int, void *context)
{
    auto *plan = static_cast<CancelPlan *>(context);
    if (stage != plan->stage || done != plan->done)
        return;
    if (plan->fromAnotherThread)
        std::thread([plan] { plan->answer = plan->cancel(); }).join();
    else
        plan->answer = plan->cancel();
}

} // namespace

class TestServeExports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void listsHoldWhatTheReportWindowLists_data();
    void listsHoldWhatTheReportWindowLists();
    void unknownListFails();
    void cancelFromTheProgressFunctionLeavesTheEarlierFile_data();
    void cancelFromTheProgressFunctionLeavesTheEarlierFile();
    void cancelOutsideARunFails();

private:
    // Holds the fixture database and the PDFs written by the runs, for the whole test case.
    QTemporaryDir m_dir;
    ModuleLoader m_module;
};

void TestServeExports::initTestCase()
{
    const QString db = reportfixture::create(m_dir.path());
    QVERIFY2(m_module.load(QStringLiteral(PREEMBARQUE_MODULE_PATH)), qPrintable(m_module.errorString()));
    // Before the connection there is no list to give.
    const char *const *codes = reinterpret_cast<const char *const *>(1);
    // codes starts as a non-null dummy pointer, so the check below shows that a failing Lista
    // clears the out pointer rather than leaving it as it was.
    QCOMPARE(m_module.Lista(1, &codes, nullptr, nullptr, nullptr), 1);
    QVERIFY(!codes);
    // The error names DBSyncXE, the call that has to come before any list can be given.
    QVERIFY(QByteArray(m_module.LastError()).contains("DBSyncXE"));
    // Connects to the fixture database; every later test relies on this connection.
    QVERIFY2(m_module.DBSyncXE(nullptr, nullptr, reportfixture::hostBlock(db).constData()) == 0, m_module.LastError());
}

void TestServeExports::cleanupTestCase()
{
    // LibExit is checked first because a failed load leaves it unset.
    if (m_module.LibExit)
        QCOMPARE(m_module.LibExit(), 0);
}

void TestServeExports::listsHoldWhatTheReportWindowLists_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<int>("preselected");
    // The user's companies only (not company 2), by name; the export destinations only.
    QTest::addRow("companies") << 1 << QStringList{u"1"_s, u"123"_s} << u"( 01) Frigorífico Teste"_s << 0;
    // A preselected value of -1 means no entry is preselected, while 0 above selects the first
    // company.
    QTest::addRow("destinations") << 2 << QStringList{u"10"_s, u"11"_s} << u"China  (10)"_s << -1;
}

void TestServeExports::listsHoldWhatTheReportWindowLists()
{
    QFETCH(int, list);
    const char *const *codes = nullptr;
    const char *const *texts = nullptr;
    int count = -1;
    // count and preselected start at values Lista never returns, so the comparisons prove that
    // Lista wrote them.
    int preselected = -2;
    QVERIFY2(m_module.Lista(list, &codes, &texts, &count, &preselected) == 0, m_module.LastError());
    QStringList got;
    for (int i = 0; i < count; ++i)
        got << QString::fromLocal8Bit(codes[i]);
    QTEST(got, "codes");
    // Both arrays end with a null entry at index count.
    QVERIFY(!codes[count] && !texts[count]);
    QTEST(QString::fromLocal8Bit(texts[0]), "firstText");
    QTEST(preselected, "preselected");
}

void TestServeExports::unknownListFails()
{
    int count = -1;
    int preselected = 0;
    // Null code and text pointers are accepted. Even on failure, count is reset to 0 and
    // preselected to -1.
    QCOMPARE(m_module.Lista(3, nullptr, nullptr, &count, &preselected), 1);
    QCOMPARE(count, 0);
    QCOMPARE(preselected, -1);
    QVERIFY(QString::fromLocal8Bit(m_module.LastError()).startsWith(u"Lista desconhecida: 3"_s));
}

void TestServeExports::cancelFromTheProgressFunctionLeavesTheEarlierFile_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("done");
    QTest::addColumn<bool>("fromAnotherThread");
    QTest::addColumn<bool>("stops");
    // The fixture's day is three pages long.
    QTest::addRow("while laying out") << 1 << 2 << false << true;
    QTest::addRow("while writing") << 2 << 1 << false << true;
    QTest::addRow("on the last page written") << 2 << 3 << false << true;
    // A cancel made from any thread other than the one running the progress function is refused,
    // and the PDF is written normally.
    QTest::addRow("from another thread") << 1 << 2 << true << false;
}

void TestServeExports::cancelFromTheProgressFunctionLeavesTheEarlierFile()
{
    QFETCH(int, stage);
    QFETCH(int, done);
    QFETCH(bool, fromAnotherThread);
    QFETCH(bool, stops);
    const QString pdf = m_dir.filePath(u"cancelado.pdf"_s);
    {
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // With known content already in place, the test can show that a cancelled run leaves the
        // earlier file untouched.
        earlier.write("earlier file");
    }
    // Fields follow declaration order; answer keeps its -1.
    CancelPlan plan{stage, done, fromAnotherThread, m_module.CancelRun};
    QCOMPARE(m_module.SetProgress(&progress, &plan), 0);
    const int status =
        m_module.Ex_RControlePreEmbarqueV2Arquivo(1, "05/03/2024", 10, 0, "PDF", pdf.toLocal8Bit().constData());
    // Unregisters the callback before the plan on the stack goes away, so later runs in this test
    // case do not call into it.
    QCOMPARE(m_module.SetProgress(nullptr, nullptr), 0);
    QCOMPARE(plan.answer, stops ? 0 : 1);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    if (stops) {
        QCOMPARE(status, 1);
        QCOMPARE(QString::fromLocal8Bit(m_module.LastError()), u"Operação cancelada."_s);
        QCOMPARE(content, QByteArray("earlier file"));
        // After a cancel there is no last report to give.
        QCOMPARE(m_module.LastReport(nullptr, nullptr), 1);
        // No side file named after the target with a suffix is left behind by the stopped run.
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).filter(u"cancelado.pdf."_s).isEmpty());
    } else {
        QVERIFY2(status == 0, m_module.LastError());
        QVERIFY(content.startsWith("%PDF"));
    }
}

void TestServeExports::cancelOutsideARunFails()
{
    // Outside a progress call, CancelRun fails with 1.
    QCOMPARE(m_module.CancelRun(), 1);
    QVERIFY(m_module.lastError().contains(u"só pode ser chamada de dentro da função de progresso"_s));
    // And nothing is left over to stop the next run.
    const QString pdf = m_dir.filePath(u"depois.pdf"_s);
    // This run completes, so the refused cancel left no pending stop behind.
    QVERIFY2(m_module.Ex_RControlePreEmbarqueV2Arquivo(1, "05/03/2024", 10, 0, "PDF", pdf.toLocal8Bit().constData()) == 0,
             m_module.LastError());
}

QTEST_APPLESS_MAIN(TestServeExports)
#include "tst_serveexports.moc"
