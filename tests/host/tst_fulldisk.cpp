// A full disk never costs a file and is never reported as success: the host program writes
// the report's archive, PDF, JSON and workbook, and a new plant database, onto a disk
// without room for them. The earlier file survives byte for byte, nothing is left behind,
// and the exit is 1 with the reason in words a clerk understands ("não há espaço livre no
// disco (ENOSPC)"; for the database, the system's reason as the database engine gives it).
#include "fulldisk.h"
#include "reports/reportfixture.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

class TestFullDisk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();

private:
    QTemporaryDir m_dir;
    QString m_db;
    int m_disks = 0;
    QString m_noSpace;  // the system's reason as the module's Portuguese Qt messages word it
};

void TestFullDisk::initTestCase()
{
    // The plant database lives on a disk with room; only the output goes to the full one.
    m_db = reportfixture::create(m_dir.path());
    QTranslator qt;
    if (qt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), u"qtbase"_s, u"_"_s,
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_noSpace = qt.translate("QIODevice", "No space left on device");
}

void TestFullDisk::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("output");  // the report command's option, or "demo-db"
    QTest::addColumn<qint64>("freeBytes");
    QTest::addRow("archive, disk already full") << u"archive"_s << qint64(0);
    QTest::addRow("archive larger than the free space") << u"archive"_s << qint64(4096);
    QTest::addRow("PDF, disk already full") << u"pdf"_s << qint64(0);
    QTest::addRow("PDF larger than the free space") << u"pdf"_s << qint64(4096);
    QTest::addRow("JSON larger than the free space") << u"json"_s << qint64(1024);
    QTest::addRow("XLSX, disk already full") << u"xlsx"_s << qint64(0);
    QTest::addRow("demo-db, disk already full") << u"demo-db"_s << qint64(0);
    QTest::addRow("demo-db larger than the free space") << u"demo-db"_s << qint64(64 * 1024);
}

void TestFullDisk::fullDiskKeepsTheEarlierFile()
{
    QFETCH(QString, output);
    QFETCH(qint64, freeBytes);
    const QString folder = m_dir.filePath(u"disk%1"_s.arg(++m_disks));
    FullDisk disk(folder);
    const QString file = QDir(folder).filePath(output == u"demo-db"_s ? u"plant.db"_s : u"report.out"_s);

    // An earlier report in place; demo-db never writes over a file, so it has none.
    QByteArray earlier;
    if (output != u"demo-db"_s) {
        earlier.resize(3000);
        QRandomGenerator::global()->generate(earlier.begin(), earlier.end());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(earlier), earlier.size());
    }
    disk.leaveFree(freeBytes);
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    QStringList args;
    if (output == u"demo-db"_s) {
        args = {u"demo-db"_s, file};
    } else {
        args = {u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s,
                QString::fromLatin1(reportfixture::UserName), u"--company"_s, u"1"_s,
                u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s, u"--"_s + output, file};
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    QProcess host;
    host.setProcessEnvironment(disk.environment(env));
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(host.readAllStandardError());
    const QString context = disk.kind() + u": "_s + out + err;

    QVERIFY2(host.exitStatus() == QProcess::NormalExit, qPrintable(context));
    QVERIFY2(host.exitCode() == 1, qPrintable(context));
    if (output == u"demo-db"_s)
        QVERIFY2(err.contains(u"No space left on device"_s) || (!m_noSpace.isEmpty() && err.contains(m_noSpace)),
                 qPrintable(context));
    else
        QVERIFY2(err.contains(u"\": não há espaço livre no disco (ENOSPC)."_s), qPrintable(context));
    QVERIFY2(!out.contains(u"gravad"_s), qPrintable(context));
    if (output == u"demo-db"_s) {
        QVERIFY2(!QFile::exists(file), qPrintable(context));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readAll() == earlier, qPrintable(context));
    }
    // No temporary or journal file stays behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
