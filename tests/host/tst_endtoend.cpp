// End to end through the C interface: loads libpreembarque.so (ModuleLoader) in a process
// that has no application object, as a plain host, and calls the exports in the host's
// order, failures and their messages included.
#include "moduleloader.h"

#include "plantdb/plantsession.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QByteArray RolePassword = "E2EROLE0123456789ABCDEFGHIJKL";

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exportsOnlyTheCInterface();
    void hostOrder();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(!QCoreApplication::instance());
    m_db = m_dir.filePath(u"plant.db"_s);
    plantdb::createPlantDatabase(m_db, u"ana"_s, u"pw-ana"_s, QString::fromLatin1(RolePassword), {1, 2},
                                 plantdb::HashCost::TestMinimum);
    qputenv("PREEMBARQUE_ROLE_PASSWORD", RolePassword);
    // No display at all: the module must fall back to the offscreen platform itself.
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
}

void TestEndToEnd::exportsOnlyTheCInterface()
{
    FILE *nm = popen("nm -D --defined-only " PREEMBARQUE_MODULE_PATH " 2>&1", "r");
    QVERIFY(nm);
    QStringList names;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        const QStringList fields = QString::fromLocal8Bit(line).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() == 3 && fields.at(1) != u"B"_s && fields.at(1) != u"D"_s)
            names << fields.at(2).trimmed();
    }
    QCOMPARE(pclose(nm), 0);
    names.sort();
    QCOMPARE(names, (QStringList{u"DBSyncXE"_s, u"Ex_F_RControlePreEmbarqueV2"_s, u"Ex_PesquisaGlobal7"_s,
                                 u"Ex_PesquisaGlobal7Report"_s, u"Ex_PesquisaKv"_s,
                                 u"Ex_RControlePreEmbarqueV2Arquivo"_s, u"Ex_RControlePreEmbarqueV2Imprime"_s,
                                 u"Ex_RControlePreEmbarqueV2Lista"_s, u"Ex_RControlePreEmbarqueV2Visualiza"_s,
                                 u"LibExit"_s, u"PreEmbarqueCancelRun"_s, u"PreEmbarqueLastError"_s,
                                 u"PreEmbarqueLastReport"_s, u"PreEmbarqueLastReportCut"_s, u"PreEmbarqueSetProgress"_s,
                                 u"SetEmpresa"_s}));
}

void TestEndToEnd::hostOrder()
{
    ModuleLoader module;
    QVERIFY2(module.load(QStringLiteral(PREEMBARQUE_MODULE_PATH)), qPrintable(module.errorString()));
    const auto dbSync = module.DBSyncXE;
    const auto setEmpresa = module.SetEmpresa;
    const auto show = module.Ex_F_RControlePreEmbarqueV2;
    const auto libExit = module.LibExit;
    const auto lastError = module.LastError;
    const auto message = [&module] { return module.lastError(); };

    QCOMPARE(lastError(), "");
    QVERIFY(!QCoreApplication::instance());  // nothing happens at load
    QVERIFY(setEmpresa(1) != 0);
    QVERIFY2(message().contains(u"DBSyncXE"_s), qPrintable(message()));

    QVERIFY(dbSync(nullptr, nullptr, nullptr) != 0);
    QVERIFY(!message().isEmpty());
    const QByteArray wrong = "SERVER NAME=sqlite:" + m_db.toLocal8Bit() + "\r\nUSER NAME=ana\r\nPASSWORD=bad-pw\r\n";
    QVERIFY(dbSync(nullptr, nullptr, wrong.constData()) != 0);
    QVERIFY2(message().contains(u"ORA-01017"_s), qPrintable(message()));
    QVERIFY(!message().contains(u"bad-pw"_s));

    const QByteArray good = "server name=sqlite:" + m_db.toLocal8Bit()
                            + "\nuser name=ana\npassword=pw-ana\ndefault company=2\n";
    QCOMPARE(dbSync(nullptr, nullptr, good.constData()), 0);
    QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
    QCOMPARE(QGuiApplication::platformName(), u"offscreen"_s);
    QCOMPARE(setEmpresa(1), 0);

    QString caption;
    QTimer::singleShot(100, [&caption] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            caption = modal->windowTitle();
            modal->close();
        }
    });
    QCOMPARE(show(nullptr, 1), 0);
    QCOMPARE(caption, u"R213 - Relatório Controle Pré Embarque"_s);
    QCOMPARE(show(nullptr, 0), 0);

    QCOMPARE(libExit(), 0);
    QVERIFY(!QCoreApplication::instance());  // the module's own application object is gone
    QCOMPARE(libExit(), 0);
    // A call after LibExit means a host loaded the module again: it starts afresh and
    // wants DBSyncXE first, as on a first load.
    QVERIFY(setEmpresa(1) != 0);
    QVERIFY2(message().contains(u"DBSyncXE"_s), qPrintable(message()));
    QVERIFY(show(nullptr, 1) != 0);
    QCOMPARE(libExit(), 0);
    QVERIFY(!QCoreApplication::instance());
    QVERIFY2(module.unload(), qPrintable(module.errorString()));
}

// No QApplication here: the module is the one to create it.
int main(int argc, char **argv)
{
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
