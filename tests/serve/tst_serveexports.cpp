// The exports a host with a form of its own uses: the report window's two lists without a
// window, and stopping a report run from the progress function.
#include "reports/reportfixture.h"

#include "module/preembarque.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What the progress function does, and on which call.
struct CancelPlan
{
    int stage = 0;
    int done = 0;
    bool fromAnotherThread = false;
    PreEmbarqueCancelRunFn cancel = nullptr;
    int answer = -1;  // what PreEmbarqueCancelRun returned
};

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
    template<typename F>
    F resolve(const char *name)
    {
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }

    QTemporaryDir m_dir;
    void *m_handle = nullptr;
    PreEmbarqueListaFn m_list = nullptr;
    PreEmbarqueCancelRunFn m_cancel = nullptr;
    PreEmbarqueArquivoFn m_write = nullptr;
    PreEmbarqueSetProgressFn m_setProgress = nullptr;
    PreEmbarqueLastReportFn m_lastReport = nullptr;
    PreEmbarqueLastErrorFn m_lastError = nullptr;
};

void TestServeExports::initTestCase()
{
    const QString db = reportfixture::create(m_dir.path());
    m_handle = dlopen(PREEMBARQUE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_handle, dlerror());
    m_list = resolve<PreEmbarqueListaFn>("Ex_RControlePreEmbarqueV2Lista");
    m_cancel = resolve<PreEmbarqueCancelRunFn>("PreEmbarqueCancelRun");
    m_write = resolve<PreEmbarqueArquivoFn>("Ex_RControlePreEmbarqueV2Arquivo");
    m_setProgress = resolve<PreEmbarqueSetProgressFn>("PreEmbarqueSetProgress");
    m_lastReport = resolve<PreEmbarqueLastReportFn>("PreEmbarqueLastReport");
    m_lastError = resolve<PreEmbarqueLastErrorFn>("PreEmbarqueLastError");
    const auto dbSync = resolve<PreEmbarqueDBSyncXEFn>("DBSyncXE");
    QVERIFY(m_list && m_cancel && m_write && m_setProgress && m_lastReport && m_lastError && dbSync);
    // Before the connection there is no list to give.
    const char *const *codes = reinterpret_cast<const char *const *>(1);
    QCOMPARE(m_list(1, &codes, nullptr, nullptr, nullptr), 1);
    QVERIFY(!codes);
    QVERIFY(QByteArray(m_lastError()).contains("DBSyncXE"));
    const QByteArray block = "SERVER NAME=sqlite:" + db.toLocal8Bit() + "\r\nUSER NAME=" + reportfixture::UserName
                             + "\r\nPASSWORD=" + qgetenv("PREEMBARQUE_PASSWORD") + "\r\nDEFAULT COMPANY=1\r\n";
    QVERIFY2(dbSync(nullptr, nullptr, block.constData()) == 0, m_lastError());
}

void TestServeExports::cleanupTestCase()
{
    if (const auto libExit = resolve<PreEmbarqueLibExitFn>("LibExit"))
        QCOMPARE(libExit(), 0);
}

void TestServeExports::listsHoldWhatTheReportWindowLists_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<int>("preselected");
    // The user's companies only (not company 2), by name; the export destinations only.
    QTest::addRow("companies") << 1 << QStringList{u"1"_s, u"123"_s} << u"( 01) Frigorífico Teste"_s << 0;
    QTest::addRow("destinations") << 2 << QStringList{u"10"_s, u"11"_s} << u"China  (10)"_s << -1;
}

void TestServeExports::listsHoldWhatTheReportWindowLists()
{
    QFETCH(int, list);
    const char *const *codes = nullptr;
    const char *const *texts = nullptr;
    int count = -1;
    int preselected = -2;
    QVERIFY2(m_list(list, &codes, &texts, &count, &preselected) == 0, m_lastError());
    QStringList got;
    for (int i = 0; i < count; ++i)
        got << QString::fromLocal8Bit(codes[i]);
    QTEST(got, "codes");
    QVERIFY(!codes[count] && !texts[count]);
    QTEST(QString::fromLocal8Bit(texts[0]), "firstText");
    QTEST(preselected, "preselected");
}

void TestServeExports::unknownListFails()
{
    int count = -1;
    int preselected = 0;
    QCOMPARE(m_list(3, nullptr, nullptr, &count, &preselected), 1);
    QCOMPARE(count, 0);
    QCOMPARE(preselected, -1);
    QVERIFY(QString::fromLocal8Bit(m_lastError()).startsWith(u"Lista desconhecida: 3"_s));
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
        earlier.write("earlier file");
    }
    CancelPlan plan{stage, done, fromAnotherThread, m_cancel};
    QCOMPARE(m_setProgress(&progress, &plan), 0);
    const int status = m_write(1, "05/03/2024", 10, 0, "PDF", pdf.toLocal8Bit().constData());
    QCOMPARE(m_setProgress(nullptr, nullptr), 0);
    QCOMPARE(plan.answer, stops ? 0 : 1);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    if (stops) {
        QCOMPARE(status, 1);
        QCOMPARE(QString::fromLocal8Bit(m_lastError()), u"Operação cancelada."_s);
        QCOMPARE(content, QByteArray("earlier file"));
        QCOMPARE(m_lastReport(nullptr, nullptr), 1);
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).filter(u"cancelado.pdf."_s).isEmpty());
    } else {
        QVERIFY2(status == 0, m_lastError());
        QVERIFY(content.startsWith("%PDF"));
    }
}

void TestServeExports::cancelOutsideARunFails()
{
    QCOMPARE(m_cancel(), 1);
    QVERIFY(QString::fromLocal8Bit(m_lastError()).contains(u"só pode ser chamada de dentro da função de progresso"_s));
    // And nothing is left over to stop the next run.
    const QString pdf = m_dir.filePath(u"depois.pdf"_s);
    QVERIFY2(m_write(1, "05/03/2024", 10, 0, "PDF", pdf.toLocal8Bit().constData()) == 0, m_lastError());
}

QTEST_APPLESS_MAIN(TestServeExports)
#include "tst_serveexports.moc"
