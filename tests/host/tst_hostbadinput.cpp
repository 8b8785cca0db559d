// Bad input through the host program, as a user or a damaged file gives it: every case ends
// with an exit code and a clear message, never with a signal or a runaway allocation.
#include "reportengine/reportarchive.h"
#include "reports/reportfixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

#include <limits>

using namespace Qt::StringLiterals;

// Runs the host program once for each data row and checks how it ended: a normal exit, the
// expected code and a message the output contains.
class TestHostBadInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void endsWithAClearMessage_data();
    void endsWithAClearMessage();

private:
    QString writeArchive(const QString &name, QSizeF pageSize);

    QTemporaryDir m_dir;
    QString m_db;
};

// Serializes a one-page PageModel of the given page size with ReportArchive::toBytes. An empty
// path means the open failed or nothing was written, which initTestCase checks.
QString TestHostBadInput::writeArchive(const QString &name, QSizeF pageSize)
{
    PageModel pages;
    pages.setPageSize(pageSize);
    pages.addPage();
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReportArchive::toBytes(pages)) <= 0)
        return {};
    return path;
}

void TestHostBadInput::initTestCase()
{
    m_db = reportfixture::create(m_dir.path());
    // A destination id stored as a text with 166 places: the driver reads it as a decimal.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_db).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // "0." followed by 165 zeros and a "1" gives 166 places after the point. Row 12 gets it, and
    // the report then runs on destination 10 with it still present.
    const QByteArray tiny = "0." + QByteArray(165, '0') + "1";
    const QByteArray sql = "UPDATE destino_abate SET id_destino_abate = '" + tiny + "' WHERE id_destino_abate = 12";
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The archive names say 1 x 5000 mm, and the second file has a NaN width; view must refuse
    // both as damaged.
    QVERIFY(!writeArchive(u"tall.raf"_s, QSizeF(1, 5000)).isEmpty());
    QVERIFY(!writeArchive(u"nan.raf"_s, QSizeF(std::numeric_limits<double>::quiet_NaN(), 210)).isEmpty());
}

void TestHostBadInput::endsWithAClearMessage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The shared report command without --destination; each row that uses it appends its own.
    const QStringList report = {u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s,
                                QString::fromLatin1(reportfixture::UserName), u"--company"_s, u"1"_s,
                                u"--date"_s, u"05/03/2024"_s, u"--pdf"_s, m_dir.filePath(u"out.pdf"_s)};
    QTest::addRow("destination id with 166 places in the database")
        << (report + QStringList{u"--destination"_s, u"10"_s}) << 0 << u"PDF gravado"_s;
    QTest::addRow("archive with a 1 x 5000 mm page")
        << QStringList{u"view"_s, m_dir.filePath(u"tall.raf"_s)} << 1 << u"truncado ou danificado"_s;
    QTest::addRow("archive with a NaN page width")
        << QStringList{u"view"_s, m_dir.filePath(u"nan.raf"_s)} << 1 << u"truncado ou danificado"_s;
    // 2147483647 is the largest int, so scale * 3 would not fit. The host must refuse it with exit
    // 2 and name the allowed range.
    QTest::addRow("demo-db scale overflowing scale * 3")
        << QStringList{u"demo-db"_s, m_dir.filePath(u"big.db"_s), u"--scale"_s, u"2147483647"_s} << 2
        << u"--scale precisa de um número inteiro de 1 a 10000"_s;
}

void TestHostBadInput::endsWithAClearMessage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(PREEMBARQUE_HOST_PATH), args);
    QVERIFY(host.waitForFinished(60000));
    // Standard output and standard error are joined, so the message may come on either.
    const QString text = QString::fromLocal8Bit(host.readAllStandardOutput() + host.readAllStandardError());
    // A normal exit rules out an ending by signal; its text goes into the failure message.
    QVERIFY2(host.exitStatus() == QProcess::NormalExit, qPrintable(text));
    QCOMPARE(host.exitCode(), exitCode);
    QVERIFY2(text.contains(message), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestHostBadInput)
#include "tst_hostbadinput.moc"
