// The file export runs the report without a window: from the call to the written file no
// widget is constructed, whatever the device, in a host with its own QApplication.
#include "module/preembarque.h"
#include "reports/reportfixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every widget constructor sends QEvent::Create to the new widget, parent or not.
class WidgetWatch : public QObject
{
public:
    WidgetWatch() { qApp->installEventFilter(this); }
    ~WidgetWatch() override { qApp->removeEventFilter(this); }
    QStringList created;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Create && watched->isWidgetType())
            created << QString::fromLatin1(watched->metaObject()->className());
        return false;
    }
};

QString lastError()
{
    return QString::fromLocal8Bit(PreEmbarqueLastError());
}

} // namespace

class TestFileExportWithoutWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exportConstructsNoWidget_data();
    void exportConstructsNoWidget();

private:
    QTemporaryDir m_dir;
};

void TestFileExportWithoutWidgets::initTestCase()
{
    const QString db = reportfixture::create(m_dir.path());
    const QByteArray block = "SERVER NAME=sqlite:" + db.toLocal8Bit() + "\nUSER NAME=" + reportfixture::UserName
                             + "\nPASSWORD=" + qgetenv("PREEMBARQUE_PASSWORD") + "\nDEFAULT COMPANY=1\n";
    QVERIFY2(DBSyncXE(nullptr, nullptr, block.constData()) == 0, qPrintable(lastError()));
}

void TestFileExportWithoutWidgets::cleanupTestCase()
{
    QCOMPARE(LibExit(), 0);
}

void TestFileExportWithoutWidgets::exportConstructsNoWidget_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<double>("order");
    QTest::addColumn<int>("pages");
    QTest::addRow("PDF, every order") << QByteArray("PDF") << 0.0 << 3;
    QTest::addRow("Archive, one order") << QByteArray("Archive") << 101.0 << 1;
    QTest::addRow("JSON") << QByteArray("JSON") << 0.0 << 0;
    QTest::addRow("XLSX") << QByteArray("XLSX") << 0.0 << 0;
}

void TestFileExportWithoutWidgets::exportConstructsNoWidget()
{
    QFETCH(QByteArray, device);
    QFETCH(double, order);
    QFETCH(int, pages);
    const QString file = m_dir.filePath(u"saida."_s + QString::fromLatin1(device).toLower());
    // Takes a snapshot of the widgets that already exist before the export. Widgets the host
    // application already holds are then left out of the comparison.
    const QWidgetList before = QApplication::allWidgets();
    int status = 1;
    QStringList created;
    {
        // The watch lives only inside this block, so its filter is removed before any assertion
        // runs. Its list is copied out first so the result outlives it.
        WidgetWatch watch;
        status = Ex_RControlePreEmbarqueV2Arquivo(reportfixture::Company, "05/03/2024", reportfixture::China,
                                                  order, device.constData(), file.toLocal8Bit().constData());
        created = watch.created;
    }
    QVERIFY2(status == 0, qPrintable(lastError()));
    // The export must write a file that is not empty, so a call that returns 0 but writes nothing
    // still fails.
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(created, QStringList());
    const QWidgetList after = QApplication::allWidgets();
    // Both lists are compared as sets, so their order does not matter. The widgets after the
    // export must be exactly the ones before, so a widget that was created and kept, or one that
    // was destroyed, fails the row.
    QCOMPARE(QSet<QWidget *>(after.cbegin(), after.cend()), QSet<QWidget *>(before.cbegin(), before.cend()));
    // Both start at -1, so if PreEmbarqueLastReport leaves them unwritten, the comparisons below
    // fail.
    int empty = -1;
    int laidOut = -1;
    QCOMPARE(PreEmbarqueLastReport(&empty, &laidOut), 0);
    QCOMPARE(empty, 0);
    // For the JSON and XLSX rows the laid-out page count must be 0. The PDF row expects 3 pages
    // and the Archive row expects 1.
    QCOMPARE(laidOut, pages);
}

QTEST_MAIN(TestFileExportWithoutWidgets)
#include "tst_fileexportwithoutwidgets.moc"
