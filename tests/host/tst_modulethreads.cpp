// One thread owns the module: a C host calls it from a worker and from its main thread,
// from two threads at once, and from inside its progress function.
#include "reports/reportfixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestModuleThreads : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void callsFromOtherThreadsAreRefused_data();
    void callsFromOtherThreadsAreRefused();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void TestModuleThreads::initTestCase()
{
    m_db = reportfixture::create(m_dir.path());
}

void TestModuleThreads::callsFromOtherThreadsAreRefused_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addRow("worker first, then the main thread") << u"worker-first"_s;
    QTest::addRow("worker ended, main thread's LibExit") << u"worker-ended"_s;
    QTest::addRow("two threads at once") << u"two-threads"_s;
    QTest::addRow("calls from the progress function") << u"progress"_s;
}

// The host prints a FAIL line for each call that broke the rule; a crash ends it otherwise.
void TestModuleThreads::callsFromOtherThreadsAreRefused()
{
    QFETCH(QString, scenario);
    const QString out = m_dir.filePath(scenario);
    QVERIFY(QDir().mkpath(out));
    QProcess host;
    // Without a display, as a service would run it: the module makes its own application.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
        env.remove(name);
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PE_THREAD_HOST_PATH), {QStringLiteral(PREEMBARQUE_MODULE_PATH), m_db,
                                                     QString::fromLatin1(reportfixture::UserName), out, scenario});
    QVERIFY(host.waitForFinished(240000));
    const QString text = QString::fromLocal8Bit(host.readAllStandardOutput() + host.readAllStandardError());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit, qPrintable(u"crashed:\n"_s + text));
    QVERIFY2(host.exitCode() == 0, qPrintable(text));
    QVERIFY2(text.contains(scenario + u": ok"_s), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestModuleThreads)
#include "tst_modulethreads.moc"
