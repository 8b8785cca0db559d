// The report's data exports and the PDF's outline through the C interface and the host
// program, as a host uses them (libpreembarque.so loaded by ModuleLoader): the JSON beside
// the words pdftotext reads from the PDF, the outline checked with qpdf, the command
// line's options and the failures that must leave an earlier file alone; outputs that are
// no regular file (standard output, a FIFO) written through, and the plant file refused.
#include "moduleloader.h"
#include "reports/reportfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The words of each page of a PDF, as pdftotext reads them.
QList<QStringList> pageWords(const QString &pdf)
{
    // Runs pdftotext with -bbox and "-" as output, so the word list comes from standard output. A
    // timeout of 30 s or a nonzero exit gives an empty list, so a caller's page count check fails
    // instead of reading partial text.
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // The alternation matches either a page start tag or a word element whose text is in group 1.
    // Matches come in document order, so each word is appended to the page opened by the latest
    // page tag; this relies on pdftotext writing a page tag before any word.
    static const QRegularExpression tag(uR"re(<page |<word [^>]*>([^<]*)</word>)re"_s);
    QList<QStringList> pages;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only the page alternative can start with "<page", so captured(0) tells the two kinds of
        // match apart.
        if (m.captured(0).startsWith(u"<page"_s))
            pages.append(QStringList());
        else
            pages.last().append(m.captured(1).replace(u"&amp;"_s, u"&"_s));
    }
    return pages;
}

// Whether a library whose file name starts with `prefix` is loaded in this process.
bool isLoaded(const char *prefix)
{
    // Search carries the prefix into the callback and the result out of it, through the void
    // pointer that dl_iterate_phdr hands back unchanged.
    struct Search
    {
        const char *prefix;
        bool found = false;
    } search{prefix};
    // The lambda captures nothing, so it converts to the plain function pointer dl_iterate_phdr
    // needs. It is called once per loaded object and returns 0 so the walk goes on over every
    // object. Only the file name after the last slash is compared, so
    // "/usr/lib/libxlsxwriter.so.1" matches the prefix "libxlsxwriter.so".
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            const QByteArray path(info->dlpi_name);
            if (path.mid(path.lastIndexOf('/') + 1).startsWith(s->prefix))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

// Yields an empty array when the file cannot be opened, so a following startsWith or compare fails
// rather than stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 1246.845 as the plant's session writes it: "1.246,845".
QString plantWeight(double kg)
{
    // Worked example: 1246.845 gives whole "1246". i starts at 1 and a '.' goes in there, giving
    // "1.246". The fraction is the part after '.' of "1246.845", so the result is "1.246,845". For
    // "1234567" the dots go in at 4 and then at 1, giving "1.234.567".
    QString whole = QString::number(qint64(kg));
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    // The 'f', 3 format always gives three fraction digits, matching the three places the PDF
    // prints.
    return whole + u',' + QString::number(kg, 'f', 3).section(u'.', 1);
}

// What runHost saw. exitCode stays -1 when the child timed out or did not exit normally.
struct HostRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The host program's report command on `db` with `outputs` appended; with `readerGone`
// its standard output is a pipe whose reader has gone away. The module took the role password
// out of this process's environment, so the child gets `rolePassword` back.
HostRun runHost(const QString &db, const QStringList &outputs, const QString &rolePassword, bool readerGone = false)
{
    QProcess host;
    // Both ends stay -1 unless readerGone asks for a pipe and pipe2 succeeds.
    int gone[2] = {-1, -1};
    if (readerGone && ::pipe2(gone, O_CLOEXEC) == 0) {
        ::close(gone[0]);
        // The modifier runs in the child between fork and exec and makes the write end its
        // standard output. The read end is already closed, so the child's writes fail with EPIPE.
        // O_CLOEXEC closes the original descriptor at exec, while the dup2 copy has no such flag
        // and stays open.
        host.setChildProcessModifier([out = gone[1]] { ::dup2(out, STDOUT_FILENO); });
    }
    // Closes the parent's write end on every return path, the timeout included. The check skips it
    // when no pipe was made.
    const auto closePipe = qScopeGuard([&gone] {
        if (gone[1] >= 0)
            ::close(gone[1]);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QString::fromUtf8(PREEMBARQUE_MODULE_PATH));
    // The module took the role password out of this process's environment at load, so the child
    // gets it back explicitly. Without this, the host's session could not log in.
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, rolePassword);
    host.setProcessEnvironment(env);
    // Company 1, date 05/03/2024 and destination 10 are the same values write() passes through the
    // C interface, so the host and the module report the same data. The outputs go last.
    host.start(QString::fromUtf8(PREEMBARQUE_HOST_PATH),
               QStringList{u"report"_s, u"--server"_s, u"sqlite:"_s + db, u"--user"_s,
                           QString::fromLatin1(reportfixture::UserName), u"--company"_s, u"1"_s, u"--date"_s,
                           u"05/03/2024"_s, u"--destination"_s, u"10"_s}
                   + outputs);
    HostRun run;
    // After a timeout the run comes back with exitCode -1 and no output; the QProcess destructor
    // then kills the child.
    if (!host.waitForFinished(60000))
        return run;
    // A crash counts as -1, so no test can take it for exit 0, 1 or 2.
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.out = host.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(host.readAllStandardError());
    return run;
}

// lstat does not follow a symbolic link; the result is 0 when the path cannot be stat'ed.
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// QTest runs the slots in declaration order, which spreadsheetLibraryLoadsOnFirstWorkbook depends
// on by being the first to write a workbook.
class TestExportEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void spreadsheetLibraryLoadsOnFirstWorkbook();
    void eachDeviceWritesItsFile_data();
    void eachDeviceWritesItsFile();
    void jsonHoldsWhatThePdfShows();
    void pdfOutlineReadsBackWithQpdf();
    void badOutputFailsAndKeepsTheEarlierFile_data();
    void badOutputFailsAndKeepsTheEarlierFile();
    void hostProgramWritesDataFiles_data();
    void hostProgramWritesDataFiles();
    void standardOutputCarriesTheFileAlone_data();
    void standardOutputCarriesTheFileAlone();
    void fifoIsWrittenThroughAndStays();
    void plantDatabaseIsNeverAnOutput();
    void hostSaysWhenATextWasCut();

private:
    // Writes the report for company 1, 05/03/2024, destination 10 to `file` through the module and
    // returns its status: 0 on success, 1 on failure with LastError set.
    int write(const char *device, const QString &file, double order = 0);

    QTemporaryDir m_dir;
    QString m_db;
    // Stays loaded for the whole run; the DBSyncXE call in initTestCase opens the session every
    // later write uses.
    ModuleLoader m_module;
    // Taken out of this process's environment by the module when it is loaded.
    QString m_rolePassword;
};

void TestExportEndToEnd::initTestCase()
{
    m_db = reportfixture::create(m_dir.path());
    // Must be read before load, which takes the variable out of the environment; runHost hands
    // this copy to each child.
    m_rolePassword = qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD");
    QVERIFY2(m_module.load(QStringLiteral(PREEMBARQUE_MODULE_PATH)), qPrintable(m_module.errorString()));
    // On a nonzero result the module's own message becomes the failure text.
    QVERIFY2(m_module.DBSyncXE(nullptr, nullptr, reportfixture::hostBlock(m_db).constData()) == 0,
             m_module.LastError());
}

void TestExportEndToEnd::cleanupTestCase()
{
    // LibExit is called only when the module resolved it, so a failed load in initTestCase does
    // not lead to a call through a null pointer here.
    if (m_module.LibExit)
        QCOMPARE(m_module.LibExit(), 0);
}

int TestExportEndToEnd::write(const char *device, const QString &file, double order)
{
    // The name is converted with toLocal8Bit, the same encoding the test uses when it reads
    // LastError back.
    return m_module.Ex_RControlePreEmbarqueV2Arquivo(1, "05/03/2024", 10, order, device, file.toLocal8Bit().constData());
}

// libxlsxwriter (with its zip and crypto libraries) and libcups stay out of a process
// that loads the module and writes a PDF; the first workbook brings libxlsxwriter in.
// Runs before any other slot writes a workbook.
void TestExportEndToEnd::spreadsheetLibraryLoadsOnFirstWorkbook()
{
    // A PDF written first shows that writing one pulls in neither the spreadsheet nor the printing
    // library.
    QVERIFY2(write("PDF", m_dir.filePath(u"primeiro.pdf"_s)) == 0, m_module.LastError());
    QVERIFY(!isLoaded("libxlsxwriter.so"));
    QVERIFY(!isLoaded("libcups.so"));
    // The workbook written right after is the first in the process, so it is what brings
    // libxlsxwriter in.
    QVERIFY2(write("XLSX", m_dir.filePath(u"primeira.xlsx"_s)) == 0, m_module.LastError());
    QVERIFY(isLoaded("libxlsxwriter.so"));
}

void TestExportEndToEnd::eachDeviceWritesItsFile_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QByteArray>("start");
    // The lower-case and mixed-case rows check that the device name is matched without regard to
    // case. `start` holds the first bytes each format's file begins with.
    QTest::addRow("JSON") << QByteArray("JSON") << QByteArray("{\n  \"relatorio\": ");
    QTest::addRow("json in lower case") << QByteArray("json") << QByteArray("{\n  \"relatorio\": ");
    QTest::addRow("XLSX") << QByteArray("XLSX") << QByteArray("PK\x03\x04");
    QTest::addRow("Xlsx in mixed case") << QByteArray("Xlsx") << QByteArray("PK\x03\x04");
    QTest::addRow("PDF") << QByteArray("PDF") << QByteArray("%PDF-");
}

void TestExportEndToEnd::eachDeviceWritesItsFile()
{
    QFETCH(QByteArray, device);
    QFETCH(QByteArray, start);
    // The file name has no extension, so only the device argument decides the format written.
    const QString file = m_dir.filePath(u"saida-"_s + QString::fromLatin1(device));
    QVERIFY2(write(device.constData(), file) == 0, m_module.LastError());
    QVERIFY(readFile(file).startsWith(start));
}

void TestExportEndToEnd::jsonHoldsWhatThePdfShows()
{
    const QString pdf = m_dir.filePath(u"china.pdf"_s), json = m_dir.filePath(u"china.json"_s);
    QVERIFY2(write("PDF", pdf) == 0, m_module.LastError());
    QVERIFY2(write("JSON", json) == 0, m_module.LastError());
    // pageWords comes back empty when pdftotext fails, so the page count check below also covers
    // that failure.
    const QList<QStringList> pages = pageWords(pdf);
    const QJsonArray products = QJsonDocument::fromJson(readFile(json)).object().value(u"produtos"_s).toArray();
    QCOMPARE(pages.size(), 3);
    QCOMPARE(products.size(), 2);
    // Each page belongs to the product whose code it shows after "Produto:", in JSON order.
    QStringList pageProduct;
    // The word after "Produto:" is taken as the product code the page belongs to.
    for (const QStringList &words : pages)
        pageProduct << words.value(words.indexOf(u"Produto:"_s) + 1);
    QStringList codes;
    for (const QJsonValue &p : products)
        codes << QString::number(p[u"codigoProduto"_s].toInt());
    // removeDuplicates keeps first occurrences in order: pages A, A, B become A, B, which must
    // equal the JSON's product codes in the same order.
    QStringList distinct = pageProduct;
    distinct.removeDuplicates();
    QCOMPARE(distinct, codes);
    for (const QJsonValue &p : products) {
        const QString code = QString::number(p[u"codigoProduto"_s].toInt());
        // Maps each word on this product's pages to its page index. count() then counts every
        // occurrence, so a word printed twice on one page counts twice.
        QMultiHash<QString, int> shown;
        for (int i = 0; i < pages.size(); ++i)
            if (pageProduct.at(i) == code)
                for (const QString &w : pages.at(i))
                    shown.insert(w, i);
        QVERIFY(shown.contains(p[u"descricaoProduto"_s].toString()));
        // The number of orders sets how many times each record's values must appear at least,
        // since the table repeats for each order.
        const int orders = int(p[u"pedidos"_s].toArray().size());
        for (const QJsonValue &r : p[u"registros"_s].toArray()) {
            // The table prints once per order of the product.
            const QString traceCode = r[u"codigoRastreabilidade"_s].toString();
            QVERIFY2(shown.count(traceCode) >= orders, qPrintable(traceCode));
            // A null net weight has nothing printed to look for, so it is skipped.
            if (!r[u"pesoLiquido"_s].isNull())
                QVERIFY2(shown.count(plantWeight(r[u"pesoLiquido"_s].toDouble())) >= orders,
                         qPrintable(plantWeight(r[u"pesoLiquido"_s].toDouble())));
            // The JSON holds the review date in ISO form; it is reformatted to dd/MM/yyyy as the
            // PDF prints it.
            const QString review = QDate::fromString(r[u"revisaoRegistro"_s].toString(), Qt::ISODate).toString(u"dd/MM/yyyy"_s);
            QVERIFY2(shown.contains(review), qPrintable(review));
        }
    }
}

void TestExportEndToEnd::pdfOutlineReadsBackWithQpdf()
{
    const QString pdf = m_dir.filePath(u"outline.pdf"_s);
    QVERIFY2(write("PDF", pdf) == 0, m_module.LastError());
    QProcess check;
    // qpdf --check shows the file is structurally sound; its output goes into the failure text.
    check.start(u"qpdf"_s, {u"--check"_s, pdf});
    QVERIFY(check.waitForFinished(30000));
    const QByteArray checked = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0, checked.constData());
    QProcess info;
    // --json-key=outlines limits qpdf's JSON to the bookmark tree.
    info.start(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, pdf});
    QVERIFY(info.waitForFinished(30000) && info.exitCode() == 0);
    const QJsonArray outline = QJsonDocument::fromJson(info.readAllStandardOutput()).object().value(u"outlines"_s).toArray();
    // One root bookmark with two children, one for each product of the fixture.
    QCOMPARE(outline.size(), 1);
    const QJsonArray kids = outline[0][u"kids"_s].toArray();
    QCOMPARE(kids.size(), 2);
    const QList<QStringList> pages = pageWords(pdf);
    for (const QJsonValue &kid : kids) {
        // Each bookmark points at a page that shows its product's code and description.
        const QStringList words = pages.value(kid[u"destpageposfrom1"_s].toInt() - 1);
        const QString title = kid[u"title"_s].toString();
        // section() splits the title at the first " - ": the code is before it and everything
        // after it is taken as the description. "77 - X - Y" gives "77" and "X - Y".
        QVERIFY2(words.contains(title.section(u" - "_s, 0, 0)) && words.contains(title.section(u" - "_s, 1)),
                 qPrintable(title));
    }
}

void TestExportEndToEnd::badOutputFailsAndKeepsTheEarlierFile_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addRow("unknown device") << QByteArray("CSV") << u"anterior.csv"_s
                                    << u"Dispositivo de saída desconhecido: \"CSV\" (use PDF, Archive, JSON ou XLSX)."_s;
    QTest::addRow("json, folder missing") << QByteArray("JSON") << u"sem-pasta/anterior.json"_s
                                          << u"Não foi possível gravar o arquivo JSON"_s;
    QTest::addRow("xlsx, folder missing") << QByteArray("XLSX") << u"sem-pasta/anterior.xlsx"_s
                                          << u"Não foi possível gravar o arquivo XLSX"_s;
    // "pasta" is the folder the test slot creates. Writing JSON onto it must fail, and the folder
    // must remain a folder.
    QTest::addRow("json over a folder") << QByteArray("JSON") << u"pasta"_s << u"Não foi possível gravar o arquivo JSON"_s;
}

void TestExportEndToEnd::badOutputFailsAndKeepsTheEarlierFile()
{
    QFETCH(QByteArray, device);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // mkpath also succeeds when the folder already exists, so each data row can call it again.
    QVERIFY(QDir(m_dir.path()).mkpath(u"pasta"_s));
    // The unknown device row writes to this very file, so a refused device must not even open it.
    // The other rows show that a failed write elsewhere leaves it alone.
    const QString earlier = m_dir.filePath(u"anterior.csv"_s);
    QFile old(earlier);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier file");
    old.close();
    // 1 is the failure status of the C interface; the message is then read from LastError.
    QCOMPARE(write(device.constData(), m_dir.filePath(file)), 1);
    const QString error = QString::fromLocal8Bit(m_module.LastError());
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QCOMPARE(readFile(earlier), QByteArray("earlier file"));
    QVERIFY(QFileInfo(m_dir.filePath(u"pasta"_s)).isDir());
}

void TestExportEndToEnd::hostProgramWritesDataFiles_data()
{
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addRow("json") << QStringList{u"--json"_s, u"host.json"_s} << 0 << u"JSON gravado: "_s;
    QTest::addRow("xlsx") << QStringList{u"--xlsx"_s, u"host.xlsx"_s} << 0 << u"Planilha XLSX gravada: "_s;
    // Exit 2 is a command line refusal: two outputs, or --json with no file. `said` is part of the
    // usage text that names the option.
    QTest::addRow("two outputs") << QStringList{u"--json"_s, u"host.json"_s, u"--xlsx"_s, u"host.xlsx"_s} << 2
                                 << u"--json ARQUIVO"_s;
    QTest::addRow("json without a file") << QStringList{u"--json"_s} << 2 << u"--json"_s;
}

void TestExportEndToEnd::hostProgramWritesDataFiles()
{
    QFETCH(QStringList, outputs);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Names not starting with "--" become paths in the temporary folder; options are left as they
    // are.
    for (QString &o : outputs)
        if (!o.startsWith(u"--"_s))
            o = m_dir.filePath(o);
    // Removing earlier outputs lets the existence checks below see only what this run wrote.
    for (const QString &o : outputs)
        QFile::remove(o);
    const HostRun run = runHost(m_db, outputs, m_rolePassword);
    const QString text = QString::fromLocal8Bit(run.out) + run.err;
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(text.contains(said), qPrintable(text));
    if (exitCode == 0) {
        // outputs.at(1) is the file given after the single option; the success message must name
        // it.
        QVERIFY(text.contains(outputs.at(1)));
        QVERIFY(QFileInfo(outputs.at(1)).size() > 0);
    } else {
        // A refused command line must create none of the files it names.
        for (const QString &o : outputs)
            QVERIFY(o.startsWith(u"--"_s) || !QFile::exists(o));
    }
}

void TestExportEndToEnd::standardOutputCarriesTheFileAlone_data()
{
    QTest::addColumn<QString>("option");
    // An empty start makes runHost give the child a standard output whose reader is gone.
    QTest::addColumn<QByteArray>("start");  // of the file; empty: the reader went away
    QTest::addColumn<QString>("said");      // on standard error
    QTest::addRow("pdf") << u"--pdf"_s << QByteArray("%PDF-") << u"PDF gravado na saída padrão."_s;
    QTest::addRow("archive") << u"--archive"_s << QByteArray("PERA") << u"Arquivo de relatório gravado na saída padrão."_s;
    QTest::addRow("json") << u"--json"_s << QByteArray("{\n  \"relatorio\": ") << u"JSON gravado na saída padrão."_s;
    QTest::addRow("xlsx") << u"--xlsx"_s << QByteArray("PK\x03\x04") << u"Planilha XLSX gravada na saída padrão."_s;
    QTest::addRow("pdf, reader gone") << u"--pdf"_s << QByteArray()
                                      << u"Não foi possível gravar o arquivo PDF \"-\": o programa que recebia o arquivo "
                                         u"parou de lê-lo (EPIPE)."_s;
}

// `report ... --pdf - | lp`: standard output carries the file and nothing else, in order.
void TestExportEndToEnd::standardOutputCarriesTheFileAlone()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, start);
    QFETCH(QString, said);
    const HostRun run = runHost(m_db, {option, u"-"_s}, m_rolePassword, start.isEmpty());
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    if (start.isEmpty()) {
        // With the reader gone, only exit 1 and the EPIPE message on standard error are checked.
        QCOMPARE(run.exitCode, 1);
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.startsWith(start));
    // "-" names standard output, so no file by that name may appear in the working directory the
    // child inherited.
    QVERIFY(!QFile::exists(u"-"_s));
    if (option == u"--pdf"_s) {
        // The same PDF as a file gets, outline included.
        const QString piped = m_dir.filePath(u"piped.pdf"_s), file = m_dir.filePath(u"file.pdf"_s);
        QFile f(piped);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(run.out);
        f.close();
        // A PDF of the same report written to a file, for comparison with the piped one.
        QVERIFY2(write("PDF", file) == 0, m_module.LastError());
        QProcess check;
        check.start(u"qpdf"_s, {u"--check"_s, piped});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        // Gives an undefined value when qpdf fails, so two failures would compare equal; the
        // non-empty check below rules that out.
        const auto outline = [](const QString &pdf) {
            QProcess info;
            info.start(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, pdf});
            info.waitForFinished(30000);
            return QJsonDocument::fromJson(info.readAllStandardOutput()).object().value(u"outlines"_s);
        };
        QCOMPARE(outline(piped), outline(file));
        QVERIFY(!outline(piped).toArray().isEmpty());
    }
}

// `mkfifo f; cat f > out & report ... --json f`: the FIFO stays a FIFO and the reader
// gets the whole file.
void TestExportEndToEnd::fifoIsWrittenThroughAndStays()
{
    const QString fifo = m_dir.filePath(u"fila"_s);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QByteArray read;
    // Opening a FIFO for reading blocks until a writer opens it, so the reader runs on its own
    // thread while the host writes. It reads until end of file, which comes when the host closes
    // the FIFO.
    std::thread reader([&read, name = QFile::encodeName(fifo)] {
        const int fd = ::open(name.constData(), O_RDONLY);
        char buffer[65536];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            read.append(buffer, n);
        ::close(fd);
    });
    const HostRun run = runHost(m_db, {u"--json"_s, fifo}, m_rolePassword);
    // A host that failed may never have opened the FIFO, leaving the reader blocked in open. A
    // non-blocking open for writing followed by close gives the reader end of file, so join
    // returns.
    if (run.exitCode != 0) {
        // Let the reader go.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    reader.join();
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The path must still exist and not have become a regular file; the lstat check confirms it is
    // still a FIFO.
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo(fifo).exists());
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    const QJsonObject json = QJsonDocument::fromJson(read).object();
    QCOMPARE(json.value(u"produtos"_s).toArray().size(), 2);
    // The host's success line names the FIFO path exactly as it was given.
    QVERIFY(run.out.contains(QByteArray(QByteArray("JSON gravado: ") + QFile::encodeName(fifo))));
}

void TestExportEndToEnd::plantDatabaseIsNeverAnOutput()
{
    const ino_t before = inodeOf(m_db);
    // The -wal file exists only while the database is in write-ahead mode, so it is tried only
    // when present.
    for (const QString &output : QStringList{m_db, m_db + u"-wal"_s}) {
        if (!QFile::exists(output))
            continue;
        // A PDF output naming the plant file must be refused with exit 1 before anything is
        // written.
        const HostRun run = runHost(m_db, {u"--pdf"_s, output}, m_rolePassword);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"é o banco de dados da planta aberto nesta sessão"_s), qPrintable(run.err));
    }
    // Through the C interface too, and the plant file is the one it was.
    QCOMPARE(write("XLSX", m_db), 1);
    QVERIFY(QString::fromLocal8Bit(m_module.LastError()).contains(u"banco de dados da planta"_s));
    // An unchanged inode shows the plant file was not replaced by another file of the same name.
    QCOMPARE(inodeOf(m_db), before);
    // A refused output must leave the session usable for the next write.
    QVERIFY2(write("JSON", m_dir.filePath(u"depois.json"_s)) == 0, m_module.LastError());
}

void TestExportEndToEnd::hostSaysWhenATextWasCut()
{
    // A product whose description is longer than a spreadsheet cell holds.
    QTemporaryDir dir;
    // A database of its own, so this slot's change does not touch the one shared by the others.
    const QString db = reportfixture::create(dir.path());
    // The hex of 20000 zero bytes is 40000 characters, more than the 32,767 a cell holds according
    // to the message checked below.
    QCOMPARE(QProcess::execute(u"sqlite3"_s, {db, u"UPDATE produto SET descricao = substr(hex(zeroblob(20000)), 1, "
                                                   u"40000) WHERE codigo_produto = 77"_s}),
             0);
    const QString file = dir.filePath(u"longa.xlsx"_s);
    const HostRun run = runHost(db, {u"--xlsx"_s, file}, m_rolePassword);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = QString::fromLocal8Bit(run.out).split(u'\n', Qt::SkipEmptyParts);
    // Exactly two lines: the saved-file line and the notice that text was cut.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), u"Planilha XLSX gravada: "_s + file);
    QVERIFY2(lines.at(1).contains(u" textos com mais de 32.767 caracteres (o limite de uma célula) foram gravados "
                                  u"cortados no limite e terminam com \"…\"."_s),
             qPrintable(lines.at(1)));
}

// No application object is made in the test process; the module is loaded into it as into a plain
// host.
QTEST_APPLESS_MAIN(TestExportEndToEnd)
#include "tst_export_e2e.moc"
