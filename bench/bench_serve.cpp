// Benchmark: `preembarque serve` with twenty desks at once, each logging in and fetching
// the demo's heaviest shipping day as a PDF, against the same twenty runs of the host
// program one after another (each a fresh process that logs in and writes the PDF); and the
// report page's response time for a logged-in desk while the twenty are served. The host
// runs go at the priority of the server's session workers (nice 10).
// Usage: bench_serve [ROUNDS] (5 by default). It writes its own demo plant (the demo's
// scale, standard password hashes) with a user per desk, in a temporary folder.
#include "benchreport.h"
#include "common/moduleerror.h"
#include "demoday.h"
#include "plantdb/demogenerator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Sets the number of desk users, host runs and concurrent threads. Bench and the report labels
// spell out 20, so they must follow any change here.
constexpr int Desks = 20;
const QString Bench = u"serve, 20 desks"_s;

QString deskUser(int n)
{
    // deskUser(7) gives "MESA07": zero-padded to two digits.
    return u"MESA%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Each child gets the caller's environment plus the module path and both passwords. The server's
// copy drops the user password later.
QProcessEnvironment environment(const QString &password, const QString &role)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    env.insert(u"PREEMBARQUE_PASSWORD"_s, password);
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, role);
    return env;
}

// Each desk user copies DEMO's salt, iteration count and hash, so every desk logs in with DEMO's
// password. Each also gets DEMO's company permissions. All twenty users go in one transaction, and
// the handle is closed before the result is checked.
void addDeskUsers(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        throw ModuleError(u"cannot open "_s + path);
    QByteArray sql = "BEGIN;";
    for (int n = 1; n <= Desks; ++n) {
        const QByteArray name = deskUser(n).toLatin1();
        sql += "INSERT INTO kerva_usuario SELECT '" + name + "', sal, iteracoes, hash FROM kerva_usuario WHERE nome = 'DEMO';"
               "INSERT INTO kerva_permissao_empresa SELECT '" + name
               + "', codigo_empresa FROM kerva_permissao_empresa WHERE usuario = 'DEMO';";
    }
    sql += "COMMIT;";
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw ModuleError(u"cannot add the desk users"_s);
}

// One desk's browser: a cookie jar and blocking requests on the thread that made it.
class Desk
{
public:
    // Manual redirects let login see the 303 itself instead of following it.
    explicit Desk(const QUrl &base) : m_base(base) { m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); }

    QByteArray get(const QString &path, int *status = nullptr)
    {
        return finish(m_manager.get(QNetworkRequest(m_base.resolved(QUrl(path)))), status);
    }
    QByteArray post(const QString &path, const QList<std::pair<QString, QString>> &fields, int *status = nullptr)
    {
        QUrlQuery form;
        for (const auto &[name, value] : fields)
            form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        QNetworkRequest request(m_base.resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        return finish(m_manager.post(request, form.query(QUrl::FullyEncoded).toLatin1()), status);
    }
    void login(const QString &user, const QString &password)
    {
        get(u"/"_s);
        int status = 0;
        // The first GET fetches a page carrying the form token that this POST must echo. Only a
        // 303 counts as success. The GET after it picks up the token of the logged-in page for
        // later posts.
        post(u"/entrar"_s, {{u"token"_s, m_token}, {u"usuario"_s, user}, {u"senha"_s, password}}, &status);
        if (status != 303)
            throw ModuleError(u"login of %1 answered %2"_s.arg(user).arg(status));
        get(u"/"_s);
    }
    // The PDF of `day`, asked for, followed and fetched as the page does.
    QByteArray fetchPdf(const Day &day)
    {
        const QByteArray answer = post(u"/relatorio"_s, {{u"token"_s, m_token}, {u"empresa"_s, QString::number(day.company)},
                                                        {u"data"_s, day.date}, {u"destino"_s, QString::number(day.destination)},
                                                        {u"formato"_s, u"pdf"_s}});
        static const QRegularExpression idPattern(u"\"tarefa\":([0-9]+)"_s);
        // The job id is taken from the "tarefa" number in the answer; an answer without one means
        // the request was refused.
        const QString id = idPattern.match(QString::fromUtf8(answer)).captured(1);
        if (id.isEmpty())
            throw ModuleError(u"report refused: "_s + QString::fromUtf8(answer));
        // Polls every 100 ms. "pronto" ends the wait, "gerando" or "fila" keeps polling, and any
        // other answer throws.
        for (;;) {
            const QByteArray status = get(u"/relatorio/"_s + id);
            if (status.contains("\"pronto\""))
                break;
            if (!status.contains("\"gerando\"") && !status.contains("\"fila\""))
                throw ModuleError(u"report failed: "_s + QString::fromUtf8(status));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return get(u"/relatorio/"_s + id + u"/ver"_s);
    }

private:
    // Blocks on a local event loop until the reply finishes, skipping the loop if it already has.
    // Every body is scanned for a token field, and a match replaces m_token; this is how login and
    // fetchPdf get the token they post.
    QByteArray finish(QNetworkReply *reply, int *status)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        static const QRegularExpression token(u"name=\"token\" value=\"([^\"]+)\""_s);
        const QRegularExpressionMatch m = token.match(QString::fromUtf8(body));
        if (m.hasMatch())
            m_token = m.captured(1);
        return body;
    }

    QUrl m_base;
    // Used only on the thread that built the Desk, so each concurrent thread builds its own Desk.
    QNetworkAccessManager m_manager;
    QString m_token;
};

struct Round
{
    double sequential = 0;   // the twenty host runs, s
    double served = 0;       // twenty desks logging in and fetching at once, s
    double fetchOnly = 0;    // the same with the desks already logged in, s
    QList<double> pageMs;    // the report page under that load
};

// Runs twenty host processes one after another, then starts one server for two concurrent passes
// (logging in, then already logged in), then stops it. Desk failures are collected and thrown only
// after the server is stopped.
Round runRound(const QString &plant, const Day &day, const QString &password, const QString &role,
               const QString &folder)
{
    Round round;
    const QProcessEnvironment env = environment(password, role);
    Stopwatch sequential;
    for (int n = 1; n <= Desks; ++n) {
        QProcess host;
        host.setProcessEnvironment(env);
        // At the session workers' priority, so other work on a shared machine takes the
        // same share from both sides.
        host.setChildProcessModifier([] { [[maybe_unused]] const int ignored = nice(10); });
        host.start(QStringLiteral(PREEMBARQUE_HOST_PATH),
                   {u"report"_s, u"--server"_s, u"sqlite:"_s + plant, u"--user"_s, deskUser(n), u"--company"_s,
                    QString::number(day.company), u"--date"_s, day.date, u"--destination"_s,
                    QString::number(day.destination), u"--pdf"_s, folder + u"/host.pdf"_s});
        // Every run writes the same host.pdf. A run that takes more than five minutes or exits
        // non-zero aborts the round.
        if (!host.waitForFinished(300000) || host.exitCode() != 0)
            throw ModuleError(u"host run failed: "_s + QString::fromLocal8Bit(host.readAllStandardError()));
    }
    round.sequential = sequential.seconds();

    QProcess server;
    QProcessEnvironment serverEnv = env;
    // The server gets the module path and the role password, but not the user password.
    serverEnv.remove(u"PREEMBARQUE_PASSWORD"_s);
    server.setProcessEnvironment(serverEnv);
    server.start(QStringLiteral(PREEMBARQUE_HOST_PATH),
                 {u"serve"_s, u"--server"_s, u"sqlite:"_s + plant, u"--listen"_s, u"127.0.0.1:0"_s});
    QUrl url;
    static const QRegularExpression served(u"servido em (http://[0-9.]+:[0-9]+/)"_s);
    QByteArray banner;
    // Accumulates stdout until the banner pattern matches. Each wait lasts up to 30 s, and the
    // loop gives up once the output stops coming.
    while (url.isEmpty() && server.waitForReadyRead(30000)) {
        banner += server.readAllStandardOutput();
        const QRegularExpressionMatch m = served.match(QString::fromLocal8Bit(banner));
        if (m.hasMatch())
            url = QUrl(m.captured(1));
    }
    if (url.isEmpty())
        throw ModuleError(u"the server did not start: "_s + QString::fromLocal8Bit(server.readAllStandardError()));

    // A desk that only looks at its page while the others work.
    std::atomic<bool> loaded{false};
    // main waits until the probe has logged in, so its login is not part of the load. loaded
    // brackets only the login-and-PDF pass. pageMs is written only by the probe thread and read
    // after the join.
    std::atomic<bool> probeReady{false};
    QList<double> pageMs;
    std::thread probe([&] {
        Desk desk(url);
        desk.login(u"demo"_s, password);
        probeReady = true;
        while (!loaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (loaded) {
            Stopwatch page;
            desk.get(u"/"_s);
            pageMs.append(page.seconds() * 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    while (!probeReady)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Twenty desks at once, each from its login to its PDF; with `loginFirst` each logs in
    // before the clock starts. Returns the seconds until the last PDF arrived.
    std::vector<QString> failures(Desks);
    // The clock starts only after every desk reports ready (and, with loginFirst, has logged in),
    // then go releases all of them at once. A desk that throws still raises ready, so the wait
    // cannot stall on it. Each desk writes only its own slot of failures.
    const auto desksAtOnce = [&](bool loginFirst) {
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> desks;
        for (int n = 1; n <= Desks; ++n)
            desks.emplace_back([&, n] {
                try {
                    Desk desk(url);
                    if (loginFirst)
                        desk.login(deskUser(n), password);
                    ++ready;
                    while (!go)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    if (!loginFirst)
                        desk.login(deskUser(n), password);
                    // A body not starting with "%PDF" counts as a failure for that desk.
                    if (!desk.fetchPdf(day).startsWith("%PDF"))
                        failures[n - 1] = u"no PDF"_s;
                } catch (...) {
                    failures[n - 1] = errorMessage(std::current_exception());
                    ++ready;
                }
            });
        while (ready < Desks)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Stopwatch watch;
        go = true;
        for (std::thread &t : desks)
            t.join();
        return watch.seconds();
    };
    loaded = true;
    // The probe samples only during this pass; the logged-in pass that follows runs without it.
    round.served = desksAtOnce(false);
    loaded = false;
    probe.join();
    round.pageMs = pageMs;
    round.fetchOnly = desksAtOnce(true);
    server.terminate();
    // Waits up to 60 s for the terminated server before the failures are checked.
    server.waitForFinished(60000);
    for (const QString &f : failures)
        if (!f.isEmpty())
            throw ModuleError(f);
    return round;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: with 40 values, p = 0.95 picks index ceil(38) - 1 = 37, the 38th smallest. An
    // empty list gives 0. values is a copy, so the caller's list keeps its order.
    return values.at(qsizetype(std::min<double>(values.size() - 1, std::ceil(p * values.size()) - 1)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Non-numeric text reads as 0 and is raised to one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    try {
        QTemporaryDir dir;
        const QString plant = dir.filePath(u"plant.db"_s);
        const QString password = u"senha-das-mesas-de-bancada"_s;
        const QString role = u"PAPELDABANCADA0123456789ABCDE"_s;
        plantdb::DemoOptions options;
        options.path = plant;
        options.password = password;
        options.rolePassword = role;
        plantdb::DemoGenerator(options).run();
        addDeskUsers(plant);
        // The plant is generated and given its desk users before the heaviest day is picked, and
        // every round runs against that day.
        const Day day = heaviestDay(plant);

        Samples sequential, served, fetchOnly, ratio, fetchRatio;
        QList<double> pages;
        for (int r = 0; r < rounds; ++r) {
            const Round round = runRound(plant, day, password, role, dir.path());
            sequential.add(round.sequential);
            served.add(round.served);
            fetchOnly.add(round.fetchOnly);
            // The same twenty PDFs are made both ways, so a time ratio is a rate ratio: 40 s
            // sequential against 10 s served is 4.0.
            ratio.add(round.sequential / round.served);
            fetchRatio.add(round.sequential / round.fetchOnly);
            // Page times are pooled over all rounds before the percentiles are taken.
            pages += round.pageMs;
        }
        reportMeasure(Bench, u"day (company, date, destination)"_s,
                      u"%1, %2, %3"_s.arg(day.company).arg(day.date).arg(day.destination));
        reportSamples(Bench, u"host program, 20 runs one after another, s"_s, sequential, 2);
        reportSamples(Bench, u"served, 20 desks at once (login and PDF), s"_s, served, 2);
        reportSamples(Bench, u"served rate / sequential rate"_s, ratio, 2);
        reportSamples(Bench, u"served, 20 desks logged in before, PDF only, s"_s, fetchOnly, 2);
        reportSamples(Bench, u"served rate (logged in before) / sequential rate"_s, fetchRatio, 2);
        reportMeasure(Bench, u"report page under that load, ms: median / 95th percentile (requests)"_s,
                      u"%1 / %2 (%3)"_s.arg(percentile(pages, 0.5), 0, 'f', 1)
                          .arg(percentile(pages, 0.95), 0, 'f', 1)
                          .arg(pages.size()));
    } catch (...) {
        QTextStream(stderr) << "bench_serve: " << errorMessage(std::current_exception()) << '\n';
        return 1;
    }
    return 0;
}
