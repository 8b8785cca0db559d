// The activity log: file names, line forms, appending, folder creation and file errors.
#include "session/activitylog.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "session/tglobal_library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns a marker when the file cannot be opened, so a missing file shows up in the failed
// comparison instead of passing as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A fixed timestamp. The date gives the yymmdd part of the file names, so 2024-03-05 becomes
// 240305.
const QDateTime March5(QDate(2024, 3, 5), QTime(14, 7, 9));

} // namespace

class TestActivityLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Resets the shared format settings before each test, so no test's locale carries over into
    // another's dates.
    void init() { FormatSettings::current() = FormatSettings(); }
    void fileNames_data();
    void fileNames();
    void lineForms_data();
    void lineForms();
    void appendsPerDayAndName();
    void createsMissingFolder();
    void unwritableParentIsSilent();
    void fileErrorReachesCaller();
    void saveLogUsesConfiguredFolder();
    void hostExecutableDirIsTheRunningProgram();
};

void TestActivityLog::fileNames_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("expected");
    // A null name falls back to "Notificacoes_". A given name is used exactly as written, so
    // "Balanca" plus 240305 gives "Balanca240305.txt" with no separator added.
    QTest::addRow("default") << QString() << QDate(2024, 3, 5) << u"Notificacoes_240305.txt"_s;
    QTest::addRow("prefix used unchanged") << u"Balanca"_s << QDate(2024, 3, 5) << u"Balanca240305.txt"_s;
    QTest::addRow("prefix with separator") << u"Erros_"_s << QDate(2031, 12, 31) << u"Erros_311231.txt"_s;
}

void TestActivityLog::fileNames()
{
    QFETCH(QString, nome);
    QFETCH(QDate, day);
    QTEST(ActivityLog::fileName(nome, day), "expected");
}

void TestActivityLog::lineForms_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QByteArray>("expected");
    QTest::addRow("plain") << u"Pedido 12 gravado"_s << "05/03/2024 14:07:09 - Pedido 12 gravado\r\n"_ba;
    // Messages holding INICIO are written bare, without a timestamp. FIM lines are also bare but
    // followed by a blank line. With both words, the INICIO form wins. Lower-case "fim" is not
    // matched and gets a timestamp.
    QTest::addRow("INICIO among words") << u"== INICIO da carga =="_s << "== INICIO da carga ==\r\n"_ba;
    QTest::addRow("FIM among words") << u"-- FIM da carga"_s << "-- FIM da carga\r\n\r\n"_ba;
    QTest::addRow("both is INICIO") << u"FIM e INICIO"_s << "FIM e INICIO\r\n"_ba;
    QTest::addRow("lower-case fim") << u"fim"_s << "05/03/2024 14:07:09 - fim\r\n"_ba;
    // Non-ASCII text is written to the file as UTF-8.
    QTest::addRow("accents in utf-8") << u"Pré Embarque"_s << "05/03/2024 14:07:09 - Pr\xc3\xa9 Embarque\r\n"_ba;
}

void TestActivityLog::lineForms()
{
    QFETCH(QString, msg);
    QTEST(ActivityLog::lines(msg, March5), "expected");
}

void TestActivityLog::appendsPerDayAndName()
{
    QTemporaryDir dir;
    // The first two appends share the same day and default name, so they land in one file. The
    // next day goes to 240306, and the name X gives X240305.txt, all under LogPDV.
    ActivityLog::append(dir.path(), u"um"_s, QString(), March5);
    ActivityLog::append(dir.path(), u"dois INICIO"_s, QString(), March5.addSecs(60));
    ActivityLog::append(dir.path(), u"tres"_s, QString(), March5.addDays(1));
    ActivityLog::append(dir.path(), u"quatro"_s, u"X"_s, March5);

    const QString folder = dir.filePath(u"LogPDV"_s);
    QCOMPARE(readAll(folder + u"/Notificacoes_240305.txt"_s),
             "05/03/2024 14:07:09 - um\r\ndois INICIO\r\n"_ba);
    QCOMPARE(readAll(folder + u"/Notificacoes_240306.txt"_s), "06/03/2024 14:07:09 - tres\r\n"_ba);
    QCOMPARE(readAll(folder + u"/X240305.txt"_s), "05/03/2024 14:07:09 - quatro\r\n"_ba);
}

void TestActivityLog::createsMissingFolder()
{
    QTemporaryDir dir;
    // Neither a nor b exists yet; append creates the whole path, down to LogPDV.
    const QString base = dir.filePath(u"a/b"_s);
    ActivityLog::append(base, u"m"_s, QString(), March5);
    QVERIFY(QFile::exists(base + u"/LogPDV/Notificacoes_240305.txt"_s));
}

void TestActivityLog::unwritableParentIsSilent()
{
    // A regular file where a folder should be: no one, root included, can create it.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The base is a regular file, so LogPDV cannot be created. append neither throws nor creates
    // anything next to it.
    ActivityLog::append(blocker.fileName(), u"m"_s, QString(), March5);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"file"_s});
}

void TestActivityLog::fileErrorReachesCaller()
{
    QTemporaryDir dir;
    // A folder with the log file's name makes the file open fail. Unlike the folder failure above,
    // this error throws a ModuleError naming the file.
    QVERIFY(QDir(dir.path()).mkpath(u"LogPDV/Notificacoes_240305.txt"_s));
    try {
        ActivityLog::append(dir.path(), u"m"_s, QString(), March5);
        QFAIL("no error");
    } catch (const ModuleError &e) {
        QVERIFY2(e.message().contains(u"Notificacoes_240305.txt"_s), qPrintable(e.message()));
    }
}

void TestActivityLog::saveLogUsesConfiguredFolder()
{
    QTemporaryDir dir;
    TGlobal_Library library;
    // SaveLog writes under this base folder, using today's date and the default name. An INICIO
    // message comes out bare.
    library.setLogBaseDir(dir.path());
    library.SaveLog(u"INICIO"_s);
    const QString file = dir.filePath(u"LogPDV/"_s)
                         + ActivityLog::fileName(QString(), QDate::currentDate());
    QCOMPARE(readAll(file), "INICIO\r\n"_ba);
}

void TestActivityLog::hostExecutableDirIsTheRunningProgram()
{
    // Matches Qt's directory of the running executable.
    QCOMPARE(ActivityLog::hostExecutableDir(), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activitylog.moc"
