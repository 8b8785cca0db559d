// The report written without a window through the C interface, as a host does it
// (libpreembarque.so loaded by ModuleLoader, no application object of our own), then read
// back from the PDF with pdftotext -bbox: what and where a reader sees.
#include "moduleloader.h"
#include "reports/reportfixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <pty.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// 72 points per inch over 25.4 mm per inch gives about 2.835 pt per mm, so the 6.35 mm margin used
// below is exactly 18 pt.
constexpr double PtPerMm = 72.0 / 25.4;

// One word as pdftotext -bbox reports it, with the page it was found on and its top-left corner.
struct Word
{
    // 0-based, counted from the page tags that come before the word in the output.
    int page;
    // y grows downward from the top edge of the page. That is why the expected positions below are
    // written as millimetres below the header's top.
    double x, y;  // top-left, points
    QString text;
};

// Every word of the PDF with its page (0-based) and position.
QList<Word> readWords(const QString &pdf, int *pages)
{
    // The "-" argument sends the bounding-box output to standard output. On a timeout or a
    // non-zero exit, the list comes back empty and *pages is left as it was. Callers set pages to
    // 0 first, so a failed extraction shows up as a wrong page count.
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The two alternatives match either the start of a page element or a whole word element. For a
    // word, xMin, yMin and the text are captured, while xMax and yMax are matched but discarded.
    // The expression is static, so it is compiled once for every call.
    static const QRegularExpression tag(
        uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"_s);
    QList<Word> words;
    // Starting at -1 means the first page tag makes it 0. A word matched before any page tag would
    // carry page -1.
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A page tag captures no groups, so it is recognised by the start of the whole match.
        if (m.captured(0).startsWith(u"<page"_s)) {
            ++page;
            continue;
        }
        QString text = m.captured(3);
        // The three entity escapes are undone so that words compare equal to the text as printed
        // in the PDF.
        text.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), text});
    }
    *pages = page + 1;
    return words;
}

// Matches only whole single words, because pdftotext splits text on spaces. That is why the tests
// search for "China" or "Página" and not for phrases. A negative page means any page.
QList<Word> find(const QList<Word> &words, const QString &text, int page = -1)
{
    QList<Word> out;
    for (const Word &w : words)
        if (w.text == text && (page < 0 || w.page == page))
            out.append(w);
    return out;
}

} // namespace

// The slots run without any application object and share one fixture database and one loaded
// module, which initTestCase sets up before every other test.
class TestReportEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pdfShowsTitleProductsAndFooterInPlace();
    void dayWithoutOrdersGivesOneBlankPage();
    void badInputFailsClearlyAndKeepsTheFile_data();
    void badInputFailsClearlyAndKeepsTheFile();
    void codesAreCheckedAsGiven_data();
    void codesAreCheckedAsGiven();
    void hostProgramWritesThePdf_data();
    void hostProgramWritesThePdf();
    void hostProgramTellsTheFontOnlyWhenVerbose();
    void printChecksDateAndPageListFirst_data();
    void printChecksDateAndPageListFirst();
    void progressCountsPagesLaidOutAndWritten();
    void hostProgramShowsProgressOnATerminal();

private:
    // Wraps the file export. The local 8-bit path is a temporary that lives until the end of the
    // full expression, so the pointer stays valid for the whole call.
    int write(double company, const char *date, double destination, double order, const char *device,
              const QString &file);
    // The host program run on the fixture with the test's passwords; `err` gets its stderr.
    int runHost(const QStringList &args, QString *out, QString *err);

    // Holds the fixture database and every PDF the tests write, and is removed along with the test
    // object.
    QTemporaryDir m_dir;
    QString m_db;
    // Resolves the module's exported functions. Pointers that were not found may be null, which is
    // why cleanupTestCase checks LibExit.
    ModuleLoader m_module;
    // Taken out of this process's environment by the module when it is loaded.
    QString m_rolePassword;
};

// Without an application object, the module runs as a host would load it. The password is read
// before load() because loading takes it out of this process's environment, and the host program
// tests need it for their child processes.
void TestReportEndToEnd::initTestCase()
{
    QVERIFY(!QCoreApplication::instance());
    const QString db = reportfixture::create(m_dir.path());
    m_db = db;
    m_rolePassword = qEnvironmentVariable("PREEMBARQUE_ROLE_PASSWORD");
    QVERIFY2(m_module.load(QStringLiteral(PREEMBARQUE_MODULE_PATH)), qPrintable(m_module.errorString()));
    // Connects the module to the fixture database. Every report call in the later tests depends on
    // this succeeding, and LastError supplies the failure text.
    QVERIFY2(m_module.DBSyncXE(nullptr, nullptr, reportfixture::hostBlock(db).constData()) == 0, m_module.LastError());
}

// LibExit is only called when the module actually exported it.
void TestReportEndToEnd::cleanupTestCase()
{
    if (m_module.LibExit)
        QCOMPARE(m_module.LibExit(), 0);
}

int TestReportEndToEnd::write(double company, const char *date, double destination, double order,
                              const char *device, const QString &file)
{
    return m_module.Ex_RControlePreEmbarqueV2Arquivo(company, date, destination, order, device,
                                                     file.toLocal8Bit().constData());
}

// A timeout or a crash both give -1, which never equals the 0, 1 or 2 that the tests expect. Both
// streams are read only after the process has finished.
int TestReportEndToEnd::runHost(const QStringList &args, QString *out, QString *err)
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child finds the module through this variable. It receives the saved password, since the
    // module has already removed it from this test's own environment.
    env.insert(u"PREEMBARQUE_MODULE"_s, QString::fromUtf8(PREEMBARQUE_MODULE_PATH));
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, m_rolePassword);
    host.setProcessEnvironment(env);
    host.start(QString::fromUtf8(PREEMBARQUE_HOST_PATH), args);
    if (!host.waitForFinished(60000))
        return -1;
    *out = QString::fromLocal8Bit(host.readAllStandardOutput());
    *err = QString::fromLocal8Bit(host.readAllStandardError());
    return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
}

void TestReportEndToEnd::pdfShowsTitleProductsAndFooterInPlace()
{
    // Company 1, destination 10, 05/03/2024 is the fixture day with orders. The result is three
    // pages, with Alcatra on the first page and Picanha on the next two.
    const QString pdf = m_dir.filePath(u"china.pdf"_s);
    QVERIFY2(write(1, "05/03/2024", 10, 0, "PDF", pdf) == 0, m_module.LastError());
    int pages = 0;
    const QList<Word> words = readWords(pdf, &pages);
    // Alcatra first (ordered by description), then Picanha with its two orders' tables.
    QCOMPARE(pages, 3);
    QCOMPARE(find(words, u"Alcatra"_s, 0).size(), 1);
    QCOMPARE(find(words, u"Picanha"_s, 1).size(), 1);
    QCOMPARE(find(words, u"Picanha"_s, 2).size(), 1);
    for (int page = 0; page < pages; ++page) {
        // Title line 18.528 mm below the header's top, naming the destination.
        const QList<Word> china = find(words, u"China"_s, page);
        QCOMPARE(china.size(), 1);
        // 6.35 + 18.528 = 24.878 mm, which is about 70.52 pt. The title word must lie within 2 pt
        // of that.
        QVERIFY(qAbs(china.first().y - (6.35 + 18.528) * PtPerMm) < 2.0);
        // value(0) yields a Word with y 0 when "EXPORTADAS" is missing, so the comparison fails
        // instead of indexing an empty list.
        QCOMPARE(find(words, u"EXPORTADAS"_s, page).value(0).y, china.first().y);
        // Footer: maker at the left margin, user, page n of 3.
        const QList<Word> maker = find(words, u"DORVELTA"_s, page);
        QCOMPARE(maker.size(), 1);
        // The left margin is 6.35 mm = 18 pt, with a tolerance of 1 pt.
        QVERIFY(qAbs(maker.first().x - 6.35 * PtPerMm) < 1.0);
        // On a page 210 mm tall, the footer must start below 210 - 6.35 - 4.498 = 199.152 mm,
        // which is about 564.5 pt.
        QVERIFY(maker.first().y > (210 - 6.35 - 4.498) * PtPerMm);
        QCOMPARE(find(words, u"TESTE"_s, page).size(), 1);
        QCOMPARE(find(words, u"Página"_s, page).size(), 1);
    }
    // Column headings and a record: the review date sits in its column.
    const QList<Word> revisao = find(words, u"Revisão"_s, 0);
    QVERIFY(!revisao.isEmpty());
    const QList<Word> reviewDate = find(words, u"29/02/2024"_s, 0);
    QVERIFY(!reviewDate.isEmpty());
    // The review-date column spans 64.029 to 82.286 mm from the page edge, which is about 181.5 to
    // 233.3 pt.
    QVERIFY(reviewDate.first().x > (6.35 + 57.679) * PtPerMm && reviewDate.first().x < (6.35 + 75.936) * PtPerMm);
    // Fonts are embedded.
    QProcess fonts;
    fonts.start(u"pdffonts"_s, {pdf});
    QVERIFY(fonts.waitForFinished(30000));
    const QString table = QString::fromUtf8(fonts.readAllStandardOutput());
    QVERIFY2(table.contains(u"LiberationSans"_s), qPrintable(table));
    // Matches pdffonts table rows by their trailing emb, sub and uni flags followed by the object
    // number and generation. Capture 1 is the "emb" flag, and header lines do not match.
    static const QRegularExpression fontLine(uR"(\s(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)"_s);
    int fontCount = 0;
    for (const QString &line : table.split(u'\n')) {
        const QRegularExpressionMatch m = fontLine.match(line);
        if (!m.hasMatch())
            continue;
        ++fontCount;
        QVERIFY2(m.captured(1) == u"yes"_s, qPrintable(line));
    }
    // Guards against a table format that matched no rows, which would otherwise make the embedding
    // check pass vacuously.
    QVERIFY(fontCount > 0);
}

void TestReportEndToEnd::dayWithoutOrdersGivesOneBlankPage()
{
    const QString pdf = m_dir.filePath(u"empty.pdf"_s);
    // 01/01/2024 has no orders in the fixture, yet the call still succeeds and writes a file.
    QVERIFY2(write(1, "01/01/2024", 10, 0, "PDF", pdf) == 0, m_module.LastError());
    int pages = 0;
    const QList<Word> words = readWords(pdf, &pages);
    QCOMPARE(pages, 1);
    QVERIFY(words.isEmpty());

    // The host learns that the page is blank because nothing matched, not by chance.
    const auto lastReport = m_module.LastReport;
    int empty = -1;
    int laidOut = -1;
    QCOMPARE(lastReport(&empty, &laidOut), 0);
    QCOMPARE(empty, 1);
    QCOMPARE(laidOut, 1);
    // The same output file is rewritten with the three-page day, so the flags must switch to not
    // empty and 3 pages.
    QVERIFY2(write(1, "05/03/2024", 10, 0, "PDF", pdf) == 0, m_module.LastError());
    QCOMPARE(lastReport(&empty, &laidOut), 0);
    QCOMPARE(empty, 0);
    QCOMPARE(laidOut, 3);
    // A failed run leaves nothing to describe, so an earlier result cannot be mistaken for it.
    QCOMPARE(write(1, "05/03/2024", 99, 0, "PDF", pdf), 1);
    QCOMPARE(lastReport(&empty, &laidOut), 1);
    QCOMPARE(empty, 0);
    QCOMPARE(laidOut, 0);
}

void TestReportEndToEnd::badInputFailsClearlyAndKeepsTheFile_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<double>("destination");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("file");
    // Each row's message is checked as a prefix of LastError. Only the negative-year row pins the
    // quoted input.
    QTest::addColumn<QString>("message");
    // Every row except the last targets the file that the test body pre-fills, so a failing call
    // must leave its earlier content in place.
    const QString kept = u"kept.pdf"_s;
    QTest::addRow("unknown destination") << 1.0 << QByteArray("05/03/2024") << 99.0 << QByteArray("PDF") << kept
                                         << u"O destino 99 não existe"_s;
    QTest::addRow("company not permitted") << 2.0 << QByteArray("05/03/2024") << 10.0 << QByteArray("PDF") << kept
                                           << u"A empresa 2 não existe"_s;
    QTest::addRow("no such date") << 1.0 << QByteArray("31/02/2024") << 10.0 << QByteArray("PDF") << kept
                                  << u"Data de expedição inválida"_s;
    // The plant's dates run from year 1 to 9999.
    QTest::addRow("negative year") << 1.0 << QByteArray("12/03/-2024") << 10.0 << QByteArray("PDF") << kept
                                   << u"Data de expedição inválida: \"12/03/-2024\""_s;
    QTest::addRow("year 0") << 1.0 << QByteArray("12/03/0000") << 10.0 << QByteArray("PDF") << kept
                            << u"Data de expedição inválida"_s;
    // The JSON and XLSX rows show that the date is refused the same way for those devices as for
    // PDF.
    QTest::addRow("five-digit year") << 1.0 << QByteArray("12/03/20240") << 10.0 << QByteArray("JSON") << kept
                                     << u"Data de expedição inválida"_s;
    QTest::addRow("signed year") << 1.0 << QByteArray("12/03/+2024") << 10.0 << QByteArray("XLSX") << kept
                                 << u"Data de expedição inválida"_s;
    QTest::addRow("unknown device") << 1.0 << QByteArray("05/03/2024") << 10.0 << QByteArray("DOC") << kept
                                    << u"Dispositivo de saída desconhecido"_s;
    // Writes into a subfolder that does not exist inside the temporary directory, so opening the
    // output fails after the inputs have passed.
    QTest::addRow("folder missing") << 1.0 << QByteArray("05/03/2024") << 10.0 << QByteArray("PDF")
                                    << u"no-such-folder/report.pdf"_s << u"Não foi possível gravar o arquivo PDF"_s;
}

void TestReportEndToEnd::badInputFailsClearlyAndKeepsTheFile()
{
    QFETCH(double, company);
    QFETCH(QByteArray, date);
    QFETCH(double, destination);
    QFETCH(QByteArray, device);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(file);
    // Rewritten before every row, so each row starts from the same earlier content whatever the
    // previous row did.
    QFile old(m_dir.filePath(u"kept.pdf"_s));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier report");
    old.close();
    // Order 0 in every row, so the order code is never the cause of the failure here.
    QCOMPARE(write(company, date.constData(), destination, 0, device.constData(), path), 1);
    const QString error = QString::fromLocal8Bit(m_module.LastError());
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier report"));
}

// Codes reach the file export as floating-point numbers: each must be a finite whole number
// of its column's range, or the call fails naming the value as given, before any statement
// runs and without touching the file.
void TestReportEndToEnd::codesAreCheckedAsGiven_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<double>("destination");
    QTest::addColumn<double>("order");
    QTest::addColumn<QString>("message");
    // NaN and infinity are formatted as "nan" and "inf" in the messages, and 1e300 as "1e+300".
    // This shows that the value is reported as received and not after conversion.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString orders = u" (use um número inteiro de 0 a 9999999999)."_s;
    QTest::addRow("order NaN") << 1.0 << 10.0 << nan << u"Pedido inválido: nan"_s + orders;
    QTest::addRow("order 1e300") << 1.0 << 10.0 << 1e300 << u"Pedido inválido: 1e+300"_s + orders;
    QTest::addRow("order negative") << 1.0 << 10.0 << -5.0 << u"Pedido inválido: -5"_s + orders;
    QTest::addRow("order fraction") << 1.0 << 10.0 << 2.5 << u"Pedido inválido: 2.5"_s + orders;
    QTest::addRow("destination fraction") << 1.0 << 1.5 << 0.0
                                          << u"Destino inválido: 1.5 (use um número inteiro de 0 a 9999999999)."_s;
    QTest::addRow("company infinite") << std::numeric_limits<double>::infinity() << 10.0 << 0.0
                                      << u"Empresa inválida: inf (use um número inteiro de 0 a 9999)."_s;
    QTest::addRow("company beyond the column") << 123456.0 << 10.0 << 0.0
                                               << u"Empresa inválida: 123456 (use um número inteiro de 0 a 9999)."_s;
}

// Unlike the previous test, the whole message is compared exactly, including the allowed range.
void TestReportEndToEnd::codesAreCheckedAsGiven()
{
    QFETCH(double, company);
    QFETCH(double, destination);
    QFETCH(double, order);
    QFETCH(QString, message);
    const QString pdf = m_dir.filePath(u"codes.pdf"_s);
    // Removing the file first lets the final check prove that the failed call did not create it.
    QFile::remove(pdf);
    QCOMPARE(write(company, "05/03/2024", destination, order, "PDF", pdf), 1);
    QCOMPARE(QString::fromLocal8Bit(m_module.LastError()), message);
    QVERIFY(!QFile::exists(pdf));
}

void TestReportEndToEnd::hostProgramWritesThePdf_data()
{
    QTest::addColumn<QStringList>("options");
    // In these rows, 2 marks arguments refused by the host program itself and 1 marks errors
    // reported by the module.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    // User and company shared by most rows. The rows that test the company code build their own
    // list.
    const QStringList base = {u"--user"_s, QString::fromLatin1(reportfixture::UserName), u"--company"_s, u"1"_s};
    QTest::addRow("written") << (base + QStringList{u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s})
                             << 0 << u"PDF gravado: "_s;
    QTest::addRow("day without orders")
        << (base + QStringList{u"--date"_s, u"01/01/2024"_s, u"--destination"_s, u"10"_s}) << 0
        << u"Nenhuma linha do relatório para a empresa 1, data 01/01/2024, destino 10, todos os pedidos; "
           u"foi escrita uma página em branco.\n"_s;
    QTest::addRow("order without rows")
        << (base + QStringList{u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s, u"--order"_s, u"4242"_s})
        << 0 << u"Nenhuma linha do relatório para a empresa 1, data 05/03/2024, destino 10, pedido 4242; "
                u"foi escrita uma página em branco."_s;
    QTest::addRow("no destination") << (base + QStringList{u"--date"_s, u"05/03/2024"_s}) << 2
                                    << u"--destination são obrigatórios"_s;
    QTest::addRow("date not DD/MM/YYYY") << (base + QStringList{u"--date"_s, u"2024-03-05"_s, u"--destination"_s, u"10"_s})
                                         << 2 << u"--date precisa de uma data DD/MM/AAAA"_s;
    QTest::addRow("negative year") << (base + QStringList{u"--date"_s, u"12/03/-2024"_s, u"--destination"_s, u"10"_s})
                                   << 2 << u"--date precisa de uma data DD/MM/AAAA, não \"12/03/-2024\""_s;
    QTest::addRow("destination not a number") << (base + QStringList{u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"China"_s})
                                              << 2 << u"--destination precisa de um número inteiro"_s;
    QTest::addRow("destination unknown") << (base + QStringList{u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"99"_s})
                                         << 1 << u"O destino 99 não existe"_s;
    // Integers are read as integers: one beyond what the module's parameters hold exactly
    // is refused as typed, never converted into another number.
    QTest::addRow("company beyond 64 bits")
        << QStringList{u"--user"_s, QString::fromLatin1(reportfixture::UserName), u"--company"_s,
                       u"9223372036854775807"_s, u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s}
        << 2 << u"--company: o número \"9223372036854775807\" é grande demais"_s;
    // 9007199254740992 is 2^53, which a double holds exactly. The host therefore passes it on, and
    // the module refuses it against the column range with exit code 1. The row above fails earlier
    // with 2.
    QTest::addRow("company beyond the column")
        << QStringList{u"--user"_s, QString::fromLatin1(reportfixture::UserName), u"--company"_s,
                       u"9007199254740992"_s, u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s}
        << 1 << u"Empresa inválida: 9007199254740992 (use um número inteiro de 0 a 9999)."_s;
    // One above the largest order in the stated range 0 to 9999999999.
    QTest::addRow("order beyond the column")
        << (base + QStringList{u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s, u"--order"_s, u"10000000000"_s})
        << 1 << u"Pedido inválido: 10000000000 (use um número inteiro de 0 a 9999999999)."_s;
}

// The fixture database is reached through a "sqlite:" server string, and --pdf always comes last,
// after the row's options.
void TestReportEndToEnd::hostProgramWritesThePdf()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString pdf = m_dir.filePath(u"host.pdf"_s);
    QFile::remove(pdf);
    QString out, err;
    QCOMPARE(runHost(QStringList{u"report"_s, u"--server"_s, u"sqlite:"_s + m_db} + options
                         + QStringList{u"--pdf"_s, pdf},
                     &out, &err),
             exitCode);
    // Rows do not say which stream carries their message, so standard output and standard error
    // are searched together.
    const QString text = out + err;
    QVERIFY2(text.contains(output), qPrintable(text));
    // The PDF exists exactly when the exit code is 0, which includes the two blank-page rows.
    QCOMPARE(QFile::exists(pdf), exitCode == 0);
    if (exitCode == 0) {
        QVERIFY(text.contains(pdf));
        // A nightly job mails whatever its command prints on stderr: nothing when it worked.
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }
    // No terminal, no progress lines.
    QVERIFY2(!text.contains(u"Páginas"_s), qPrintable(text));
    // Only an empty selection says so.
    QCOMPARE(text.contains(u"Nenhuma linha"_s), output.contains(u"Nenhuma linha"_s));
}

// The font that stands in for a missing Arial is a notice for whoever asks (--verbose, or
// the logging rules), not something every run prints.
void TestReportEndToEnd::hostProgramTellsTheFontOnlyWhenVerbose()
{
    // fc-match reports the family that fontconfig would use for Arial. If that is Arial itself, no
    // substitution notice can appear, so the test is skipped.
    QProcess match;
    match.start(u"fc-match"_s, {u"--format=%{family}"_s, u"Arial"_s});
    QVERIFY(match.waitForFinished(30000));
    if (match.readAllStandardOutput().startsWith("Arial"))
        QSKIP("Arial is installed here: no font stands in for it");
    const QString pdf = m_dir.filePath(u"verbose.pdf"_s);
    const QStringList report{u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s,
                             QString::fromLatin1(reportfixture::UserName), u"--company"_s, u"1"_s, u"--date"_s,
                             u"05/03/2024"_s, u"--destination"_s, u"10"_s, u"--pdf"_s, pdf};
    QString out, err;
    // Without --verbose, a successful run must leave standard error empty even though a font
    // stands in for Arial.
    QCOMPARE(runHost(report, &out, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Before the command, as a global option, and after it.
    for (const QStringList &args : {QStringList{u"--verbose"_s} + report, report + QStringList{u"--verbose"_s}}) {
        QCOMPARE(runHost(args, &out, &err), 0);
        QVERIFY2(err.contains(u"a Arial é substituída por"_s), qPrintable(err));
        QVERIFY2(out.contains(u"PDF gravado"_s), qPrintable(out));
    }
}

// The batch print checks the date and the page list before any statement runs (destination
// 99 does not exist) or the print server is asked.
void TestReportEndToEnd::printChecksDateAndPageListFirst_data()
{
    // Destination 99 does not exist, so reaching the date or page-list message proves that those
    // checks ran before the destination lookup.
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QByteArray>("pages");
    QTest::addColumn<QString>("message");
    QTest::addRow("negative year") << QByteArray("12/03/-2024") << QByteArray() << u"Data de expedição inválida"_s;
    QTest::addRow("pages not numbers") << QByteArray("05/03/2024") << QByteArray("abc")
                                       << u"Lista de páginas inválida: \"abc\""_s;
    QTest::addRow("backwards range") << QByteArray("05/03/2024") << QByteArray("3-1")
                                     << u"Lista de páginas inválida: \"3-1\""_s;
}

void TestReportEndToEnd::printChecksDateAndPageListFirst()
{
    QFETCH(QByteArray, date);
    QFETCH(QByteArray, pages);
    QFETCH(QString, message);
    // Taken from the loaded module, like the other exported calls used here.
    const auto print = m_module.Ex_RControlePreEmbarqueV2Imprime;
    // Starts as a non-null pointer, so the check below proves that the failing call wrote null
    // into it.
    const char *notice = "untouched";
    QCOMPARE(print(1, date.constData(), 99, 0, nullptr, pages.constData(), 1, &notice), 1);
    QVERIFY(!notice);
    const QString error = QString::fromLocal8Bit(m_module.LastError());
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

namespace {

// One progress callback as received: the stage, the count done so far, and the total.
struct ProgressCall
{
    int stage, done, total;
};

// Matches the callback shape that SetProgress takes. The void pointer is the list passed as user
// data, and each call appends one entry.
void collectProgress(int stage, int done, int total, void *calls)
{
    static_cast<QList<ProgressCall> *>(calls)->append({stage, done, total});
}

} // namespace

void TestReportEndToEnd::progressCountsPagesLaidOutAndWritten()
{
    // The callback is registered only around the first write and cleared with null arguments
    // before the second.
    const auto setProgress = m_module.SetProgress;
    QList<ProgressCall> calls;
    QCOMPARE(setProgress(&collectProgress, &calls), 0);
    const QString pdf = m_dir.filePath(u"progress.pdf"_s);
    QVERIFY2(write(1, "05/03/2024", 10, 0, "PDF", pdf) == 0, m_module.LastError());
    QCOMPARE(setProgress(nullptr, nullptr), 0);
    // Three pages: each laid out, then each written, in order.
    QCOMPARE(calls.size(), 6);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(calls.at(i).stage, 1);
        QCOMPARE(calls.at(i).done, i + 1);
        QCOMPARE(calls.at(i + 3).stage, 2);
        QCOMPARE(calls.at(i + 3).done, i + 1);
        QCOMPARE(calls.at(i + 3).total, 3);
    }
    // Switched off: no further calls.
    QVERIFY2(write(1, "05/03/2024", 10, 0, "PDF", pdf) == 0, m_module.LastError());
    // The second write after clearing must add nothing to the six entries already collected.
    QCOMPARE(calls.size(), 6);
}

void TestReportEndToEnd::hostProgramShowsProgressOnATerminal()
{
    int master = -1;
    int slave = -1;
    // Opens a pseudo-terminal pair. The child writes to the slave side, and the test reads from
    // the master.
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    // The master is always closed. The slave is closed only if it is still open, because it is set
    // to -1 after its explicit close below.
    const auto closeBoth = qScopeGuard([&] {
        ::close(master);
        if (slave >= 0)
            ::close(slave);
    });
    const QString pdf = m_dir.filePath(u"terminal.pdf"_s);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QString::fromUtf8(PREEMBARQUE_MODULE_PATH));
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, m_rolePassword);
    host.setProcessEnvironment(env);
    // Standard error on a terminal, as when a person runs the command.
    host.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    host.start(QString::fromUtf8(PREEMBARQUE_HOST_PATH),
               {u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s, QString::fromLatin1(reportfixture::UserName),
                u"--company"_s, u"1"_s, u"--date"_s, u"05/03/2024"_s, u"--destination"_s, u"10"_s, u"--pdf"_s, pdf});
    QVERIFY(host.waitForFinished(60000));
    QCOMPARE(host.exitCode(), 0);
    ::close(slave);
    slave = -1;
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    const QString terminal = QString::fromLocal8Bit(bytes);
    // The laid-out count is matched without a number, while the written line must read 3 of 3.
    QVERIFY2(terminal.contains(u"Páginas montadas: "_s), qPrintable(terminal));
    QVERIFY2(terminal.contains(u"Páginas gravadas: 3 de 3"_s), qPrintable(terminal));
    // The closing summary has the page count, the time with a decimal comma and one digit, and the
    // file size in kB or MB with an optional single decimal.
    static const QRegularExpression closing(u"3 páginas em [0-9]+,[0-9] s; arquivo de [0-9]+(,[0-9])? [kM]B"_s);
    QVERIFY2(closing.match(terminal).hasMatch(), qPrintable(terminal));
    // Standard output stays what scripts read.
    QVERIFY(QString::fromLocal8Bit(host.readAllStandardOutput()).startsWith(u"PDF gravado: "_s));
}

// Creates no QCoreApplication, which initTestCase checks before loading the module.
QTEST_APPLESS_MAIN(TestReportEndToEnd)
#include "tst_report_e2e.moc"
