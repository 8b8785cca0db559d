// PDF output: real, searchable text in the embedded report font, at the laid-out places;
// a path that cannot be written leaves nothing behind; a FIFO or a device is written
// through and never replaced, and what can take no report is refused.
#include "layoutfixture.h"

#include "common/moduleerror.h"
#include "reportengine/pdfdevice.h"
#include "reportengine/reportline.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word
{
    QString text;
    double xMin, yMin;
};

QList<Word> words(const QString &bboxHtml)
{
    QList<Word> out;
    static const QRegularExpression re(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"_s);
    for (auto it = re.globalMatch(bboxHtml); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

// The file type of `path` itself (not what a link names), 0 when there is none.
mode_t typeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Makes `path` a file of `kind`; false when this process may not (device nodes need root).
bool makeSpecial(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"fifo"_s)
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == u"folder"_s)
        return QDir().mkdir(path);
    if (kind == u"socket"_s) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        const bool made = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return made;
    }
    // The kernel's null and full devices, and a loop device's number: made beside the
    // test's files, so a device that got replaced would cost nothing.
    if (kind == u"null device"_s)
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (kind == u"full device"_s)
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (kind == u"block device"_s)
        return ::mknod(name.constData(), S_IFBLK | 0600, makedev(7, 250)) == 0;
    return false;
}
}

class TestPdfDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textIsSearchableInTheEmbeddedFont();
    void unwritablePathLeavesNothing();
    void outputThatIsNoRegularFile_data();
    void outputThatIsNoRegularFile();
};

void TestPdfDevice::textIsSearchableInTheEmbeddedFont()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("poppler-utils not installed");
    LayoutFixture f;
    PageSetup &ps = f.report.pageSetup();
    ps.paperWidth = 297;
    ps.paperHeight = 210;
    ps.orientation = PageSetup::Orientation::Landscape;
    f.rows.setRows({u"N"_s}, {{u"Relatório"_s}, {u"Emissão"_s}});
    f.report.detail()->setHeight(10);
    auto *t = LayoutFixture::fieldText(f.report.detail(), u"N"_s, 50);
    t->setFont(u"Arial"_s, 10, true);
    f.report.detail()->add<ReportLine>(u"rule"_s)->setFollowsBandWidth(true);
    const PageModelPtr m = f.runner.generate();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.pdf"_s);
    PdfDevice::write(*m, path);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"report.pdf"_s});

    const QList<Word> found = words(run(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s}));
    const auto at = [&](const QString &text) {
        for (const Word &w : found)
            if (w.text == text)
                return w;
        return Word{QString(), -1, -1};
    };
    const double ptPerMm = 72 / 25.4;
    // Row one's text sits at x 10 + 50 mm, y 20 mm (its box top; the glyphs a little lower).
    const Word first = at(u"Relatório"_s);
    QVERIFY2(first.xMin > 0, "text not found in the PDF");
    QVERIFY(qAbs(first.xMin - 60 * ptPerMm) < 1.5);
    QVERIFY(first.yMin >= 20 * ptPerMm - 0.5 && first.yMin < 22 * ptPerMm);
    QVERIFY(at(u"Emissão"_s).yMin > first.yMin);
    QVERIFY(at(u"Página"_s).xMin > 0);

    const QString fonts = run(u"pdffonts"_s, {path});
    const QStringList lines = fonts.split(u'\n');
    bool boldEmbedded = false;
    for (const QString &line : lines)
        if (line.contains(u"LiberationSans-Bold"_s)) {
            const QStringList cols = line.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
            // name type [type] encoding emb sub uni object ID
            boldEmbedded = cols.size() >= 7 && cols.at(cols.size() - 5) == u"yes"_s;
        }
    QVERIFY2(boldEmbedded, qPrintable(fonts));
    // Qt does not tag subset names, so the size shows it: less than one whole font file.
    QVERIFY(QFileInfo(path).size() < QFileInfo(u"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"_s).size());
}

void TestPdfDevice::unwritablePathLeavesNothing()
{
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, {{u"x"_s}});
    f.report.detail()->setHeight(10);
    const PageModelPtr m = f.runner.generate();
    QTemporaryDir dir;
    // A folder standing where the file should go, and a folder that does not exist.
    QVERIFY(QDir(dir.path()).mkdir(u"taken.pdf"_s));
    for (const QString &name : {u"taken.pdf"_s, u"missing/report.pdf"_s}) {
        try {
            PdfDevice::write(*m, dir.filePath(name));
            QFAIL("writing succeeded");
        } catch (const ModuleError &e) {
            QVERIFY2(e.message().contains(u"Não foi possível gravar o arquivo PDF"_s), qPrintable(e.message()));
        }
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"taken.pdf"_s});
    QVERIFY(QDir(dir.filePath(u"taken.pdf"_s)).isEmpty());
}

void TestPdfDevice::outputThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");  // empty: written through
    QTest::addRow("fifo") << u"fifo"_s << QString();
    QTest::addRow("character device") << u"null device"_s << QString();
    QTest::addRow("character device that is full") << u"full device"_s << u"não há espaço livre no disco (ENOSPC)"_s;
    QTest::addRow("folder") << u"folder"_s << u"é uma pasta, não um arquivo (EISDIR)"_s;
    QTest::addRow("socket") << u"socket"_s << u"é um socket; o relatório é gravado num arquivo comum"_s;
    QTest::addRow("block device") << u"block device"_s << u"é um dispositivo de blocos"_s;
}

void TestPdfDevice::outputThatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    LayoutFixture f;
    f.rows.setRows({u"N"_s}, {{u"x"_s}, {u"y"_s}});
    f.report.detail()->setHeight(10);
    LayoutFixture::fieldText(f.report.detail(), u"N"_s);
    const PageModelPtr m = f.runner.generate();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out"_s);
    if (!makeSpecial(kind, path))
        QSKIP(qPrintable(u"this process may not make a %1 (%2)"_s.arg(kind, QString::fromLocal8Bit(strerror(errno)))));
    const mode_t type = typeOf(path);

    // A FIFO's reader, as `cat FIFO > file` would be.
    QByteArray read;
    std::thread reader;
    if (kind == u"fifo"_s) {
        reader = std::thread([&read, name = QFile::encodeName(path)] {
            const int fd = ::open(name.constData(), O_RDONLY);
            char buffer[65536];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                read.append(buffer, n);
            ::close(fd);
        });
    }
    QString error;
    try {
        PdfDevice::write(*m, path);
    } catch (const ModuleError &e) {
        error = e.message();
    }
    if (reader.joinable())
        reader.join();
    if (refusal.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY2(error.startsWith(u"Não foi possível gravar o arquivo PDF \""_s + path + u"\": "_s + refusal),
                 qPrintable(error));
    }
    // Never replaced, and nothing left beside it.
    QCOMPARE(typeOf(path), type);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList{u"out"_s});
    if (kind == u"fifo"_s) {
        // The whole PDF, outline included, in order.
        QVERIFY(read.startsWith("%PDF-"));
        QVERIFY(read.contains("/Outlines"));
        QVERIFY(read.endsWith("%%EOF\n"));
        const QString copy = dir.filePath(u"copy.pdf"_s);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(read);
        file.close();
        QProcess check;
        check.start(u"qpdf"_s, {u"--check"_s, copy});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }
}

QTEST_MAIN(TestPdfDevice)
#include "tst_pdfdevice.moc"
