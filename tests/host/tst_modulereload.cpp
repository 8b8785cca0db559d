// A host that loads the module for each report and unloads it afterwards: load, DBSyncXE,
// report, LibExit, unload, three times in one process. The library stays mapped after
// dlclose, so each load after the first must start the module afresh on its first call.
#include "module/preembarque.h"
#include "reports/reportfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Cycles = 3;

bool isPdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.size() > 1000;
}

} // namespace

class TestModuleReload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cHostWithoutApplicationObject();
    void hostWithItsOwnApplicationObject();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void TestModuleReload::initTestCase()
{
    m_db = reportfixture::create(m_dir.path());
}

// The module creates and releases its own application object in every cycle.
void TestModuleReload::cHostWithoutApplicationObject()
{
    const QString out = m_dir.filePath(u"c-host"_s);
    QVERIFY(QDir().mkpath(out));
    QProcess host;
    // No display at all: each start must choose the offscreen platform again.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
        env.remove(name);
    // The module takes both out of the host's environment when it is loaded (the host checks).
    QVERIFY(env.contains(u"PREEMBARQUE_ROLE_PASSWORD"_s));
    env.insert(u"PREEMBARQUE_SERVICE_PASSWORD"_s, u"servico-de-teste"_s);
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PE_RELOAD_HOST_PATH),
               {QStringLiteral(PREEMBARQUE_MODULE_PATH), m_db, QString::fromLatin1(reportfixture::UserName), out,
                QString::number(Cycles)});
    QVERIFY(host.waitForFinished(90000));
    const QString text = QString::fromLocal8Bit(host.readAllStandardOutput() + host.readAllStandardError());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(text));
    for (int n = 1; n <= Cycles; ++n) {
        QVERIFY2(text.contains(u"cycle %1: ok"_s.arg(n)), qPrintable(text));
        QVERIFY(isPdf(out + u"/cycle-%1.pdf"_s.arg(n)));
    }
}

// The host's QApplication lives through every cycle; the module uses it each time.
void TestModuleReload::hostWithItsOwnApplicationObject()
{
    QCoreApplication *app = QCoreApplication::instance();
    QVERIFY(qobject_cast<QApplication *>(app));
    const QByteArray block = reportfixture::hostBlock(m_db);
    for (int n = 1; n <= Cycles; ++n) {
        void *handle = dlopen(PREEMBARQUE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(handle, dlerror());
        const auto dbSync = reinterpret_cast<PreEmbarqueDBSyncXEFn>(dlsym(handle, "DBSyncXE"));
        const auto report = reinterpret_cast<PreEmbarqueArquivoFn>(dlsym(handle, "Ex_RControlePreEmbarqueV2Arquivo"));
        const auto libExit = reinterpret_cast<PreEmbarqueLibExitFn>(dlsym(handle, "LibExit"));
        const auto lastError = reinterpret_cast<PreEmbarqueLastErrorFn>(dlsym(handle, "PreEmbarqueLastError"));
        QVERIFY(dbSync && report && libExit && lastError);
        const QString pdf = m_dir.filePath(u"qt-host-%1.pdf"_s.arg(n));
        QVERIFY2(dbSync(nullptr, nullptr, block.constData()) == 0, lastError());
        QVERIFY2(report(1, "05/03/2024", 10, 0, "PDF", pdf.toLocal8Bit().constData()) == 0, lastError());
        QCOMPARE(libExit(), 0);
        QCOMPARE(QCoreApplication::instance(), app);
        QCOMPARE(dlclose(handle), 0);
        QVERIFY(isPdf(pdf));
    }
}

QTEST_MAIN(TestModuleReload)
#include "tst_modulereload.moc"
