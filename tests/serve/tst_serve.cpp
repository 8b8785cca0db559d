// `preembarque serve` over HTTP, as desks and hostile clients reach it: logins, sessions,
// forged and malformed requests, the report's files against the host program's, and twenty
// users at once.
#include "servefixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslError>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

using namespace Qt::StringLiterals;
using namespace servefixture;

namespace {

// Desk users MESA01 to MESA20 are made in the plant. Tests log in as distinct desks (1 to 4 in
// login, then 5 to 19 one or two per test), and the concurrency test uses all twenty at once.
constexpr int Desks = 20;

// An invalid body or a JSON array gives an empty object, so value() lookups yield undefined and
// toString() compares as "" instead of throwing.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// What a raw connection gets back for `request` before the server closes it or goes quiet.
QByteArray rawExchange(const QUrl &url, const QByteArray &request)
{
    // A blocking socket, so no event loop is needed. The exchange ends when the server closes the
    // connection or sends nothing for 10 seconds. A failed connect returns the text "no
    // connection" rather than an empty array.
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(10000))
        return "no connection";
    socket.write(request);
    QByteArray answer;
    // A server that keeps the connection open makes this loop wait its full 10 seconds of silence;
    // pathTricksFindNothing sends "Connection: close" so its exchanges end as soon as the answer
    // is sent.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    // Bytes that arrived together with the close are still buffered after the loop and are added
    // here.
    return answer + socket.readAll();
}

} // namespace

// Most tests share m_server, started once with no login delay. Tests that need other options (idle
// timeout, login delay, TLS, killing the worker template) start a ServeProcess of their own, so
// the shared server's sessions and workers are not disturbed.
class TestServe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void login_data();
    void login();
    void routesWithoutASession_data();
    void routesWithoutASession();
    void logoutEndsTheSessionAndItsWorker();
    void idleSessionExpires();
    void failedLoginsSlowDown();
    void forgedPostsAreRefused_data();
    void forgedPostsAreRefused();
    void oversizedAndMalformedRequests_data();
    void oversizedAndMalformedRequests();
    void pathTricksFindNothing_data();
    void pathTricksFindNothing();
    void reportInputsAreChecked_data();
    void reportInputsAreChecked();
    void companyTheUserDoesNotSeeFails();
    void filesMatchTheHostProgram();
    void cancelStopsTheRun();
    void cancelReadWithItsRequestStopsIt();
    void secretsLeaveTheEnvironment();
    void sessionsOutliveTheirWorkerTemplate();
    void workerCommandRefusesToRunByHand_data();
    void workerCommandRefusesToRunByHand();
    void twentyUsersAtOnceGetTheHostProgramsPdf();
    void startupSaysHowItServes_data();
    void startupSaysHowItServes();
    void tlsSessionCookieIsSecure();

private:
    // Runs the host program's report once per user and keeps the PDF in the temporary directory,
    // so later calls for the same user read the file. A failed run only warns; the missing file
    // then gives an empty array.
    QByteArray hostPdf(const QString &user);
    // The server's workers that are not in `before`.
    QList<qint64> newWorkers(const QList<qint64> &before) const;

    // Holds plant.db, the cached host PDFs and the TLS certificate for the whole run.
    QTemporaryDir m_dir;
    // Handed to both the server and the host program as "sqlite:" followed by this path.
    QString m_db;
    // The heaviest shipping day from createDemoPlant; every report request and host run uses it,
    // so server and host output are compared on the same data.
    Day m_day;
    ServeProcess m_server;
};

// The plant must exist before the server starts, because the server is given its path at start.
void TestServe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(u"plant.db"_s);
    QString error;
    // Failure shows as an empty date, which the next check turns into a failed setup with the
    // fixture's message.
    m_day = createDemoPlant(m_db, Desks, &error);
    QVERIFY2(!m_day.date.isEmpty(), qPrintable(error));
    // No slowing down here: wrong logins have a server of their own below.
    QVERIFY2(m_server.start(m_db, {u"--login-delay"_s, u"0"_s}, &error), qPrintable(error));
}

void TestServe::cleanupTestCase()
{
    // The worker list is read before stopping, because workers() finds workers as children of the
    // worker template, and that process goes away with the server.
    const QList<qint64> workers = m_server.workers();
    m_server.stop();
    // Stopping the server ends every session's worker.
    for (qint64 pid : workers)
        QTRY_VERIFY(environmentOf(pid).isEmpty());
    // Passwords never reach the server's output.
    QVERIFY(!m_server.errors().contains(Password));
}

// "shown" is checked on the page after the redirect for a successful login, and in the refusal's
// own body otherwise.
void TestServe::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::addRow("right") << deskUser(1) << Password << 303 << u"Usuário: <strong id=\"nome-usuario\">MESA01"_s;
    QTest::addRow("wrong password") << deskUser(2) << u"nao-e-esta"_s << 401 << u"ORA-01017"_s;
    QTest::addRow("unknown user") << u"NINGUEM"_s << Password << 401 << u"ORA-01017"_s;
    // An empty password is refused as missing input (400), not as a failed login (401).
    QTest::addRow("no password") << deskUser(3) << QString() << 400 << u"Informe o usuário e a senha."_s;
    // A user name carrying CR LF and an extra assignment must be refused with 400 before any login
    // attempt.
    QTest::addRow("line break in the user") << u"MESA04\r\nPASSWORD=x"_s << Password << 400 << u"quebras de linha"_s;
}

void TestServe::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, shown);
    HttpClient client(m_server.url());
    const Reply r = client.login(user, password);
    QCOMPARE(r.status, status);
    const QByteArray cookies = r.setCookies();
    if (status == 303) {
        QCOMPARE(r.header("Location"), "/");
        // HttpOnly and SameSite=Strict are required; Secure must be absent because this server
        // speaks plain HTTP on loopback, and tlsSessionCookieIsSecure checks the opposite case.
        QVERIFY2(cookies.contains("preembarque_sessao=") && cookies.contains("HttpOnly")
                     && cookies.contains("SameSite=Strict") && !cookies.contains("Secure"),
                 cookies.constData());
        const Reply page = client.get(u"/"_s);
        QCOMPARE(page.status, 200);
        QVERIFY2(QString::fromUtf8(page.body).contains(shown), page.body.constData());
        // The companies this user sees, as the report window lists them, and its destinations.
        QVERIFY2(page.body.contains("<option value=\"1\">( 01) FRIGORÍFICO BOM CORTE LTDA</option>"), page.body.constData());
        // Company 7 must not be offered in the list, matching the refusal checked in
        // companyTheUserDoesNotSeeFails.
        QVERIFY(!page.body.contains("<option value=\"7\">"));
        QVERIFY(page.body.contains(">CHINA  (1)</option>"));
        // Logging out ends this session's worker, so it does not linger into tests that count
        // workers on the shared server.
        QCOMPARE(client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}}).status, 303);
    } else {
        QVERIFY2(!cookies.contains("preembarque_sessao="), cookies.constData());
        QVERIFY2(QString::fromUtf8(r.body).contains(shown), r.body.constData());
        // With an empty password the echo check is skipped: every body contains the empty array,
        // so the check would always fail.
        QVERIFY(!password.isEmpty() ? !r.body.contains(password.toUtf8()) : true);
    }
}

// The shared server may still hold workers of earlier sessions; tests take a snapshot before
// logging in and look only at what appeared after it.
QList<qint64> TestServe::newWorkers(const QList<qint64> &before) const
{
    QList<qint64> added = m_server.workers();
    added.removeIf([&](qint64 pid) { return before.contains(pid); });
    return added;
}

// Only "/" is public and answers with the login form. The report routes answer 401 with a JSON
// error, and login refuses GET with 405, so credentials in a query string are never used.
void TestServe::routesWithoutASession_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addRow("page") << QByteArray("GET") << u"/"_s << 200;
    QTest::addRow("report status") << QByteArray("GET") << u"/relatorio/1"_s << 401;
    QTest::addRow("report file") << QByteArray("GET") << u"/relatorio/1/ver"_s << 401;
    QTest::addRow("download") << QByteArray("GET") << u"/relatorio/1/baixar"_s << 401;
    QTest::addRow("ask for a report") << QByteArray("POST") << u"/relatorio"_s << 401;
    QTest::addRow("cancel") << QByteArray("POST") << u"/relatorio/1/cancelar"_s << 401;
    QTest::addRow("login by GET") << QByteArray("GET") << u"/entrar?usuario=MESA01&senha=x"_s << 405;
}

void TestServe::routesWithoutASession()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    HttpClient client(m_server.url());
    // POSTs carry a dummy token, so the status reflects the missing session rather than the 403 a
    // tokenless POST gets in forgedPostsAreRefused.
    const Reply r = method == "GET" ? client.get(path) : client.post(path, {{u"token"_s, u"x"_s}});
    QTEST(r.status, "status");
    if (r.status == 200)
        QVERIFY(r.body.contains("action=\"/entrar\""));
    if (r.status == 401)
        QCOMPARE(object(r.body).value(u"erro"_s).toString(), u"A sessão terminou. Entre novamente."_s);
}

void TestServe::logoutEndsTheSessionAndItsWorker()
{
    HttpClient client(m_server.url());
    const QList<qint64> before = m_server.workers();
    QCOMPARE(client.login(deskUser(5), Password).status, 303);
    const QByteArray session = client.sessionCookie();
    QCOMPARE(client.get(u"/"_s).status, 200);
    QList<qint64> started;
    // The worker starts asynchronously, so the check is retried. The assignment inside the
    // condition keeps the last list seen for the loop below.
    QTRY_VERIFY(!(started = newWorkers(before)).isEmpty());
    const Reply out = client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
    QCOMPARE(out.status, 303);
    // Logout clears the cookie by setting it to an empty value.
    QVERIFY(out.setCookies().contains("preembarque_sessao=; "));
    for (qint64 pid : std::as_const(started))
        QTRY_VERIFY(!m_server.workers().contains(pid));
    // The old cookie opens nothing any more.
    HttpClient stale(m_server.url());
    // A fresh client holding the logged-out cookie stands in for a stolen or stale copy.
    stale.setSessionCookie(session);
    QCOMPARE(stale.get(u"/relatorio/1"_s).status, 401);
    const Reply page = stale.get(u"/"_s);
    // The page route does not answer 401; it shows a notice that the session ended.
    QVERIFY(QString::fromUtf8(page.body).contains(u"A sessão terminou (saída ou tempo sem uso)."_s));
}

void TestServe::idleSessionExpires()
{
    ServeProcess server;
    QString error;
    // A server of its own with a short idle timeout, so expiry does not touch the shared server's
    // sessions.
    QVERIFY2(server.start(m_db, {u"--idle-timeout"_s, u"0.02"_s}, &error), qPrintable(error));
    HttpClient client(server.url());
    QCOMPARE(client.login(deskUser(6), Password).status, 303);
    // Exactly one worker, since this server has no other session.
    QTRY_COMPARE(server.workers().size(), 1);
    // Left alone, the session ends, and its worker with it.
    QTRY_COMPARE_WITH_TIMEOUT(server.workers().size(), 0, 30000);
    QCOMPARE(client.get(u"/relatorio/1"_s).status, 401);
    QVERIFY(client.get(u"/"_s).body.contains("action=\"/entrar\""));
}

void TestServe::failedLoginsSlowDown()
{
    ServeProcess server;
    QString error;
    // A server of its own with a long login delay, so the slowdown cannot refuse logins in other
    // tests.
    QVERIFY2(server.start(m_db, {u"--login-delay"_s, u"60"_s}, &error), qPrintable(error));
    HttpClient client(server.url());
    QCOMPARE(client.login(deskUser(7), u"errada"_s).status, 401);
    // Even the right password waits now, for this user and for any user from this address.
    for (const QString &user : {deskUser(7), deskUser(8)}) {
        const Reply r = client.login(user, Password);
        QCOMPARE(r.status, 429);
        // The refusal tells the client how long to wait before trying again.
        QVERIFY(r.header("Retry-After").toInt() > 0);
        QVERIFY(QString::fromUtf8(r.body).contains(u"Muitas tentativas de entrada recusadas."_s));
    }
    // The refused login's worker ends; the waiting ones started none.
    QTRY_VERIFY(server.workers().isEmpty());
}

void TestServe::forgedPostsAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addRow("report without the token") << u"no token"_s << 403;
    QTest::addRow("report with another session's token") << u"other token"_s << 403;
    QTest::addRow("report as JSON") << u"json"_s << 415;
    QTest::addRow("logout without the token") << u"logout"_s << 403;
    QTest::addRow("login without the page's cookie") << u"login"_s << 403;
}

// A second logged-in user supplies a genuine token that belongs to a different session.
void TestServe::forgedPostsAreRefused()
{
    QFETCH(QString, kind);
    HttpClient victim(m_server.url());
    QCOMPARE(victim.login(deskUser(9), Password).status, 303);
    QCOMPARE(victim.get(u"/"_s).status, 200);
    HttpClient other(m_server.url());
    QCOMPARE(other.login(deskUser(10), Password).status, 303);
    QCOMPARE(other.get(u"/"_s).status, 200);
    // A well-formed report form with no token; each branch below changes one thing about it.
    const QList<std::pair<QString, QString>> report{{u"empresa"_s, u"1"_s}, {u"data"_s, m_day.date},
                                                    {u"destino"_s, u"1"_s}, {u"formato"_s, u"pdf"_s}};
    Reply r;
    if (kind == u"no token"_s)
        r = victim.post(u"/relatorio"_s, report);
    else if (kind == u"other token"_s)
        r = victim.post(u"/relatorio"_s, report + QList<std::pair<QString, QString>>{{u"token"_s, other.pageToken()}});
    else if (kind == u"json"_s)
        r = victim.postRaw(u"/relatorio"_s, "{\"token\":\"" + victim.pageToken().toLatin1() + "\"}", "application/json");
    else if (kind == u"logout"_s)
        r = victim.post(u"/sair"_s, {});
    else
        r = HttpClient(m_server.url()).post(u"/entrar"_s, {{u"token"_s, victim.pageToken()}, {u"usuario"_s, deskUser(9)},
                                                           {u"senha"_s, Password}});
    QTEST(r.status, "status");
    // Nothing was started, and the victim's session goes on.
    QCOMPARE(victim.get(u"/relatorio/1"_s).status, 404);
    QCOMPARE(victim.get(u"/"_s).status, 200);
    // The page is still the report selection, not the login form, so the session survived.
    QVERIFY(victim.get(u"/"_s).body.contains("id=\"selecao\""));
    // Both sessions are logged out; the statuses are not checked.
    for (HttpClient *c : {&victim, &other})
        c->post(u"/sair"_s, {{u"token"_s, c->pageToken()}});
}

void TestServe::oversizedAndMalformedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");  // the start of the answer; "" for a closed connection
    // 200 KiB, used once as a body and once as a single header value, each expected to get 413.
    const QByteArray big(200 * 1024, 'a');
    QTest::addRow("body too large") << "POST /entrar HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                       "Content-Length: " + QByteArray::number(big.size()) + "\r\n\r\n" + big
                                    << QByteArray("HTTP/1.1 413");
    QTest::addRow("header too large") << "GET / HTTP/1.1\r\nHost: x\r\nX-Filler: " + big + "\r\n\r\n"
                                      << QByteArray("HTTP/1.1 413");
    // For these rows any answer passes except a 2xx, including a connection closed without a
    // reply.
    QTest::addRow("not HTTP") << QByteArray("\x16\x03\x01 not a request at all\r\n\r\n") << QByteArray();
    QTest::addRow("bad request line") << QByteArray("GET\r\n\r\n") << QByteArray();
}

void TestServe::oversizedAndMalformedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    const QByteArray got = rawExchange(m_server.url(), request);
    if (answer.isEmpty())
        QVERIFY2(!got.startsWith("HTTP/1.1 2"), got.left(200).constData());
    else
        QVERIFY2(got.startsWith(answer), got.left(200).constData());
    // The server goes on serving.
    QCOMPARE(HttpClient(m_server.url()).get(u"/"_s).status, 200);
}

void TestServe::pathTricksFindNothing_data()
{
    QTest::addColumn<QByteArray>("target");
    // Traversal, percent-encoded dots, doubled slashes, an encoded slash, a leading zero, a
    // trailing slash, resource-like names, negative and overflowing ids, and encoded NUL bytes.
    for (const char *target : {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/relatorio/1/../../../etc/passwd",
                               "//etc/passwd", "/pagina.css/../../etc/passwd", "/relatorio/1%2fver", "/relatorio/01",
                               "/relatorio/1/ver/", "/entrar.html", "/serve/relatorio.js", "/:/serve/entrar.html",
                               "/relatorio/-1", "/relatorio/99999999999", "/%00", "/relatorio.js%00.css"})
        QTest::addRow("%s", target) << QByteArray(target);
}

void TestServe::pathTricksFindNothing()
{
    QFETCH(QByteArray, target);
    // Sent on a raw socket because QNetworkAccessManager would normalize ".." and escapes before
    // sending.
    const QByteArray got = rawExchange(m_server.url(), "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // Only a 404 or a silent close is accepted, and the body must not hold password-file content.
    QVERIFY2(got.startsWith("HTTP/1.1 404") || got.isEmpty(), got.left(200).constData());
    QVERIFY(!got.contains("root:"));
}

void TestServe::reportInputsAreChecked_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // The message column is a prefix of the JSON error, compared with startsWith.
    QTest::addColumn<QString>("message");
    // Well-formed but not a real calendar day.
    QTest::addRow("impossible date") << u"data"_s << u"31/02/2024"_s << u"A data precisa ser uma data DD/MM/AAAA"_s;
    QTest::addRow("negative year") << u"data"_s << u"12/03/-2024"_s << u"A data precisa ser uma data DD/MM/AAAA"_s;
    QTest::addRow("year 0") << u"data"_s << u"12/03/0000"_s << u"A data precisa ser uma data DD/MM/AAAA"_s;
    QTest::addRow("ISO date") << u"data"_s << u"2024-03-12"_s << u"A data precisa ser uma data DD/MM/AAAA"_s;
    QTest::addRow("fraction") << u"empresa"_s << u"1.5"_s << u"A empresa precisa de um número inteiro"_s;
    QTest::addRow("negative") << u"destino"_s << u"-1"_s << u"O destino precisa de um número inteiro"_s;
    QTest::addRow("NaN") << u"empresa"_s << u"NaN"_s << u"A empresa precisa de um número inteiro"_s;
    // Too large for the order number; only the start of the message is fixed.
    QTest::addRow("too large") << u"pedido"_s << u"9999999999999999"_s << u"O pedido: o número"_s;
    QTest::addRow("order text") << u"pedido"_s << u"doze"_s << u"O pedido precisa de um número inteiro"_s;
    QTest::addRow("unknown format") << u"formato"_s << u"doc"_s << u"Formato desconhecido"_s;
    // An empty destination counts as a missing field.
    QTest::addRow("no destination") << u"destino"_s << QString() << u"Informe a empresa, a data e o destino."_s;
}

void TestServe::reportInputsAreChecked()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    HttpClient client(m_server.url());
    QCOMPARE(client.login(deskUser(11), Password).status, 303);
    QCOMPARE(client.get(u"/"_s).status, 200);
    // A complete valid form with an empty order; exactly one field is replaced by the row's value
    // below.
    QList<std::pair<QString, QString>> form{{u"token"_s, client.pageToken()}, {u"empresa"_s, u"1"_s},
                                            {u"data"_s, m_day.date}, {u"destino"_s, u"1"_s},
                                            {u"pedido"_s, QString()}, {u"formato"_s, u"pdf"_s}};
    // The structured binding refers to the list's elements, so assigning v edits the form in
    // place.
    for (auto &[name, v] : form)
        if (name == field)
            v = value;
    const Reply r = client.post(u"/relatorio"_s, form);
    // Bad input is refused at once with 400, before any job exists.
    QCOMPARE(r.status, 400);
    QFETCH(QString, message);
    QVERIFY2(object(r.body).value(u"erro"_s).toString().startsWith(message), r.body.constData());
    client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
}

void TestServe::companyTheUserDoesNotSeeFails()
{
    HttpClient client(m_server.url());
    QCOMPARE(client.login(deskUser(12), Password).status, 303);
    QCOMPARE(client.get(u"/"_s).status, 200);
    Day day = m_day;
    day.company = 7;  // in the plant, not among the demo user's companies
    // The request itself is accepted (id > 0); the refusal comes later, from the run.
    const int id = client.submit(day, u"pdf"_s);
    QVERIFY(id > 0);
    const QJsonObject status = object(client.waitForJob(id));
    QCOMPARE(status.value(u"estado"_s).toString(), u"erro"_s);
    QCOMPARE(status.value(u"mensagem"_s).toString(), u"A empresa 7 não existe ou não é permitida ao usuário."_s);
    // A job that ended in error has no file, answered with 409.
    QCOMPARE(client.get(u"/relatorio/%1/ver"_s.arg(id)).status, 409);
    client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
}

QByteArray TestServe::hostPdf(const QString &user)
{
    const QString file = m_dir.filePath(u"host-%1.pdf"_s.arg(user));
    if (!QFile::exists(file)) {
        // The same report the server makes: same plant, user, company, day and destination,
        // written as a PDF.
        const HostRun run = runHost({u"report"_s, u"--server"_s, u"sqlite:"_s + m_db, u"--user"_s, user,
                                     u"--company"_s, QString::number(m_day.company), u"--date"_s, m_day.date,
                                     u"--destination"_s, QString::number(m_day.destination), u"--pdf"_s, file});
        if (run.exitCode != 0)
            qWarning("%s", qPrintable(run.err));
    }
    QFile f(file);
    // An empty result when the host run left no file; pdfWords then gives "".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestServe::filesMatchTheHostProgram()
{
    HttpClient client(m_server.url());
    QCOMPARE(client.login(deskUser(13), Password).status, 303);
    QCOMPARE(client.get(u"/"_s).status, 200);
    const QString expected = pdfWords(hostPdf(deskUser(13)));
    // The expected words must include the user name, so a failed host run cannot match an equally
    // empty server PDF.
    QVERIFY(expected.contains(u">MESA13</word>"_s));

    const int pdf = client.submit(m_day, u"pdf"_s);
    QVERIFY(pdf > 0);
    const QJsonObject done = object(client.waitForJob(pdf));
    QCOMPARE(done.value(u"estado"_s).toString(), u"pronto"_s);
    QVERIFY(done.value(u"total"_s).toInt() > 1);
    // Both routes serve the same PDF and differ only in Content-Disposition: inline for "ver",
    // attachment for "baixar".
    for (const char *action : {"ver", "baixar"}) {
        const Reply r = client.get(u"/relatorio/%1/%2"_s.arg(pdf).arg(QLatin1StringView(action)));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("Content-Type"), "application/pdf");
        QVERIFY(r.header("Content-Disposition").startsWith(qstrcmp(action, "ver") == 0 ? "inline;" : "attachment;"));
        // Words and boxes are compared rather than bytes, with the print time masked, because the
        // two files are made at different moments.
        QCOMPARE(pdfWords(r.body), expected);
    }

    const int xlsx = client.submit(m_day, u"xlsx"_s);
    QCOMPARE(object(client.waitForJob(xlsx)).value(u"estado"_s).toString(), u"pronto"_s);
    const Reply workbook = client.get(u"/relatorio/%1/baixar"_s.arg(xlsx));
    QCOMPARE(workbook.status, 200);
    // Only the structure is checked: the leading signature bytes and the workbook part name.
    QVERIFY(workbook.body.startsWith("PK\x03\x04"));
    QVERIFY(workbook.body.contains("xl/workbook.xml"));

    const int json = client.submit(m_day, u"json"_s);
    QCOMPARE(object(client.waitForJob(json)).value(u"estado"_s).toString(), u"pronto"_s);
    // The JSON export carries the report title, the user in its header and a non-empty product
    // list.
    const QJsonObject data = object(client.get(u"/relatorio/%1/baixar"_s.arg(json)).body);
    QCOMPARE(data.value(u"relatorio"_s).toString(), u"R213 - Relatório Controle Pré Embarque"_s);
    QCOMPARE(data.value(u"cabecalho"_s).toObject().value(u"usuario"_s).toString(), u"MESA13"_s);
    QVERIFY(!data.value(u"produtos"_s).toArray().isEmpty());
    client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
}

void TestServe::cancelStopsTheRun()
{
    HttpClient client(m_server.url());
    QCOMPARE(client.login(deskUser(14), Password).status, 303);
    QCOMPARE(client.get(u"/"_s).status, 200);
    const auto cancel = [&](int id) {
        return client.post(u"/relatorio/%1/cancelar"_s.arg(id), {{u"token"_s, client.pageToken()}}).status;
    };
    // Stopped while the worker makes it, and while it waits behind another report.
    const int running = client.submit(m_day, u"pdf"_s);
    QVERIFY(running > 0);
    // Cancelled immediately after submission, while its run is under way or about to start.
    QCOMPARE(cancel(running), 200);
    // Submitted back to back: "whole" runs first and "waiting" queues behind it until it is
    // cancelled.
    const int whole = client.submit(m_day, u"pdf"_s);
    const int waiting = client.submit(m_day, u"pdf"_s);
    QVERIFY(whole > 0 && waiting > 0);
    QCOMPARE(cancel(waiting), 200);
    // Both cancelled jobs end as "cancelado" and have no file (409).
    for (int id : {running, waiting}) {
        QCOMPARE(object(client.waitForJob(id)).value(u"estado"_s).toString(), u"cancelado"_s);
        QCOMPARE(client.get(u"/relatorio/%1/ver"_s.arg(id)).status, 409);
    }
    // The session goes on: the report in between is whole.
    QCOMPARE(object(client.waitForJob(whole)).value(u"estado"_s).toString(), u"pronto"_s);
    // The report between the two cancels must still match the host program word for word.
    QCOMPARE(pdfWords(client.get(u"/relatorio/%1/ver"_s.arg(whole)).body), pdfWords(hostPdf(deskUser(14))));
    // A report that already finished cannot be cancelled.
    QCOMPARE(cancel(whole), 409);
    client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
}

void TestServe::cancelReadWithItsRequestStopsIt()
{
    HttpClient client(m_server.url());
    const QList<qint64> before = m_server.workers();
    QCOMPARE(client.login(deskUser(19), Password).status, 303);
    QCOMPARE(client.get(u"/"_s).status, 200);
    QList<qint64> worker;
    // This session's own worker, found as the only one new since the snapshot.
    QTRY_COMPARE((worker = newWorkers(before)).size(), 1);
    // A stopped worker finds the request and its cancel waiting together when it goes on.
    QCOMPARE(::kill(pid_t(worker.first()), SIGSTOP), 0);
    const int id = client.submit(m_day, u"pdf"_s);
    QVERIFY(id > 0);
    // The cancel's status is stored here and compared only after SIGCONT.
    const int cancelled = client.post(u"/relatorio/%1/cancelar"_s.arg(id), {{u"token"_s, client.pageToken()}}).status;
    QCOMPARE(::kill(pid_t(worker.first()), SIGCONT), 0);
    QCOMPARE(cancelled, 200);
    QCOMPARE(object(client.waitForJob(id)).value(u"estado"_s).toString(), u"cancelado"_s);
    QCOMPARE(client.get(u"/relatorio/%1/ver"_s.arg(id)).status, 409);
    client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
}

void TestServe::secretsLeaveTheEnvironment()
{
    HttpClient client(m_server.url());
    const QList<qint64> before = m_server.workers();
    QCOMPARE(client.login(deskUser(15), Password).status, 303);
    QList<qint64> processes;
    QTRY_VERIFY(!(processes = newWorkers(before)).isEmpty());
    // The server, its worker template and the new session worker are all checked.
    processes.prepend(m_server.workerTemplate());
    processes.prepend(m_server.pid());
    for (qint64 pid : processes) {
        const QByteArray environment = environmentOf(pid);
        // A non-empty environment shows that the process exists and was read, so the checks below
        // cannot pass on a process that has gone.
        QVERIFY(!environment.isEmpty());
        QVERIFY2(!environment.contains(RolePassword.toUtf8()), qPrintable(QString::number(pid)));
        QVERIFY(!environment.contains(Password.toUtf8()));
    }
    // Fetching the page gives a fresh token for the logout post.
    client.get(u"/"_s);
    client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
}

void TestServe::sessionsOutliveTheirWorkerTemplate()
{
    ServeProcess server;
    QString error;
    // A server of its own with default options, so killing its template leaves the shared server
    // alone.
    QVERIFY2(server.start(m_db, {}, &error), qPrintable(error));
    // The template appears asynchronously after start.
    QTRY_VERIFY(server.workerTemplate() != 0);
    const qint64 firstTemplate = server.workerTemplate();
    HttpClient first(server.url());
    QCOMPARE(first.login(deskUser(17), Password).status, 303);
    QCOMPARE(first.get(u"/"_s).status, 200);
    QList<qint64> firstWorker;
    QTRY_COMPARE((firstWorker = server.workers()).size(), 1);

    // A crashed template takes no session with it, and the next login starts a new one.
    QCOMPARE(::kill(pid_t(firstTemplate), SIGKILL), 0);
    // Wait until the killed template is no longer a child of the server.
    QTRY_VERIFY(!childrenOf(server.pid()).contains(firstTemplate));
    // The first session still completes a report after its template died.
    const int id = first.submit(m_day, u"pdf"_s);
    QVERIFY(id > 0);
    QCOMPARE(object(first.waitForJob(id)).value(u"estado"_s).toString(), u"pronto"_s);
    HttpClient second(server.url());
    QCOMPARE(second.login(deskUser(18), Password).status, 303);
    // The second login brought up a new template with a different pid.
    QVERIFY(server.workerTemplate() != 0 && server.workerTemplate() != firstTemplate);
    QList<qint64> secondWorker;
    QTRY_COMPARE((secondWorker = server.workers()).size(), 1);
    QVERIFY(secondWorker != firstWorker);
    QCOMPARE(second.get(u"/"_s).status, 200);
    QVERIFY(second.get(u"/"_s).body.contains("id=\"selecao\""));

    // Ending the session still ends its worker, though another process is its parent now.
    QCOMPARE(first.post(u"/sair"_s, {{u"token"_s, first.pageToken()}}).status, 303);
    // workers() lists only the current template's children, which no longer include the first
    // worker, so its end is checked through its environment instead.
    QTRY_VERIFY(environmentOf(firstWorker.first()).isEmpty());
}

void TestServe::workerCommandRefusesToRunByHand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addRow("no control socket") << QStringList{u"serve-worker"_s};
    QTest::addRow("arguments") << QStringList{u"serve-worker"_s, u"--server"_s, u"x"_s};
}

void TestServe::workerCommandRefusesToRunByHand()
{
    QFETCH(QStringList, args);
    const HostRun run = runHost(args);
    // Exit code 2 with a message saying the command is started by the server.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(u"serve-worker é iniciado por 'preembarque serve'"_s), qPrintable(run.err));
}

void TestServe::twentyUsersAtOnceGetTheHostProgramsPdf()
{
    // The same twenty runs through the host program first, one after another.
    QList<QString> expected;
    // Host PDFs are made one after another and cached before the threads start.
    for (int n = 1; n <= Desks; ++n) {
        expected.append(pdfWords(hostPdf(deskUser(n))));
        QVERIFY2(!expected.constLast().isEmpty(), qPrintable(deskUser(n)));
    }
    // Threads record failures as text rather than use QVERIFY, whose early return would leave only
    // the lambda; the main thread checks them afterwards.
    struct Outcome
    {
        QString failure;
        QByteArray pdf;
    };
    // One slot per desk at n - 1; each thread writes only its own slot, so no lock is needed.
    QList<Outcome> outcomes(Desks);
    std::vector<std::thread> desks;
    const QUrl url = m_server.url();
    for (int n = 1; n <= Desks; ++n) {
        // n is captured by value. The client is built inside the thread because an HttpClient
        // lives on the thread that creates it.
        desks.emplace_back([&, n] {
            Outcome &o = outcomes[n - 1];
            HttpClient client(url);
            if (const Reply r = client.login(deskUser(n), Password); r.status != 303) {
                o.failure = u"login %1: %2"_s.arg(r.status).arg(QString::fromUtf8(r.body.left(300)));
                return;
            }
            // The page is fetched first to get the token that submit sends.
            client.get(u"/"_s);
            const int id = client.submit(m_day, u"pdf"_s);
            const QByteArray status = client.waitForJob(id);
            // The raw status JSON is searched for "pronto"; any other last status is kept as the
            // failure.
            if (!status.contains("\"pronto\"")) {
                o.failure = QString::fromUtf8(status);
                return;
            }
            o.pdf = client.get(u"/relatorio/%1/ver"_s.arg(id)).body;
            client.post(u"/sair"_s, {{u"token"_s, client.pageToken()}});
        });
    }
    // All threads are joined before any outcome is read.
    for (std::thread &t : desks)
        t.join();
    for (int n = 1; n <= Desks; ++n) {
        const Outcome &o = outcomes.at(n - 1);
        QVERIFY2(o.failure.isEmpty(), qPrintable(deskUser(n) + u": "_s + o.failure));
        QVERIFY2(pdfWords(o.pdf) == expected.at(n - 1), qPrintable(deskUser(n)));
    }
}

void TestServe::startupSaysHowItServes_data()
{
    QTest::addColumn<QStringList>("options");
    // -1 means the server keeps running; "said" is text expected in its merged output.
    QTest::addColumn<int>("exitCode");  // -1: it serves
    QTest::addColumn<QString>("said");
    // Port 0 asks for any free port.
    QTest::addRow("loopback") << QStringList{u"--listen"_s, u"127.0.0.1:0"_s} << -1 << u"sem TLS, só nesta máquina"_s;
    QTest::addRow("network address without TLS")
        << QStringList{u"--listen"_s, u"0.0.0.0:0"_s} << 2 << u"informe --tls-cert e --tls-key"_s;
    QTest::addRow("network address, insecure on purpose")
        << QStringList{u"--listen"_s, u"0.0.0.0:0"_s, u"--insecure-http"_s} << -1
        << u"atenção: HTTP sem TLS num endereço de rede"_s;
    QTest::addRow("certificate without key") << QStringList{u"--tls-cert"_s, u"x.pem"_s} << 2
                                             << u"--tls-cert e --tls-key vão juntos"_s;
    // Beyond the highest TCP port, 65535.
    QTest::addRow("bad port") << QStringList{u"--listen"_s, u"127.0.0.1:99999"_s} << 2 << u"porta inválida"_s;
    QTest::addRow("bad idle timeout") << QStringList{u"--idle-timeout"_s, u"-5"_s} << 2 << u"--idle-timeout precisa"_s;
}

void TestServe::startupSaysHowItServes()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Run directly rather than through ServeProcess, because refused starts must be seen too, exit
    // code and output included.
    QProcess serve;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PREEMBARQUE_MODULE"_s, QStringLiteral(PREEMBARQUE_MODULE_PATH));
    env.insert(u"PREEMBARQUE_ROLE_PASSWORD"_s, RolePassword);
    serve.setProcessEnvironment(env);
    // Standard output and error are merged, so one read sees every message.
    serve.setProcessChannelMode(QProcess::MergedChannels);
    serve.start(QStringLiteral(PREEMBARQUE_HOST_PATH), QStringList{u"serve"_s, u"--server"_s, u"sqlite:"_s + m_db} + options);
    QString text;
    if (exitCode >= 0) {
        QVERIFY(serve.waitForFinished(30000));
        QCOMPARE(serve.exitCode(), exitCode);
        text = QString::fromLocal8Bit(serve.readAll());
    } else {
        // Serving: what it says up to the line that says where.
        while (!text.contains(u"servido em"_s) && serve.waitForReadyRead(30000))
            text += QString::fromLocal8Bit(serve.readAll());
        // terminate() sends SIGTERM; NormalExit shows the server exited by itself instead of being
        // killed by the signal.
        serve.terminate();
        QVERIFY(serve.waitForFinished(30000));
        QCOMPARE(serve.exitStatus(), QProcess::NormalExit);
    }
    QVERIFY2(text.contains(said), qPrintable(text));
}

void TestServe::tlsSessionCookieIsSecure()
{
    const QString cert = m_dir.filePath(u"cert.pem"_s), key = m_dir.filePath(u"key.pem"_s);
    QProcess openssl;
    openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                                 u"-subj"_s, u"/CN=127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, cert});
    // Without an openssl command that can make a certificate, the test is skipped rather than
    // failed.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        QSKIP("openssl cannot make a test certificate here");
    ServeProcess server;
    QString error;
    QVERIFY2(server.start(m_db, {u"--tls-cert"_s, cert, u"--tls-key"_s, key}, &error), qPrintable(error));
    QCOMPARE(server.url().scheme(), u"https"_s);
    HttpClient client(server.url());
    const QList<QSslCertificate> ours = QSslCertificate::fromPath(cert);
    // Errors are ignored only when every one concerns our own certificate; otherwise the handler
    // returns and the request fails.
    QObject::connect(&client.manager(), &QNetworkAccessManager::sslErrors, &client.manager(),
                     [ours](QNetworkReply *reply, const QList<QSslError> &errors) {
                         // Only our own self-signed certificate is accepted.
                         for (const QSslError &e : errors)
                             if (e.certificate() != ours.first())
                                 return;
                         reply->ignoreSslErrors(errors);
                     });
    const Reply r = client.login(deskUser(16), Password);
    QCOMPARE(r.status, 303);
    // Over TLS the session cookie must carry the Secure attribute.
    QVERIFY2(r.setCookies().contains("preembarque_sessao=") && r.setCookies().contains("; Secure"),
             r.setCookies().constData());
    QCOMPARE(client.get(u"/"_s).status, 200);
    QVERIFY(client.get(u"/"_s).body.contains("id=\"selecao\""));
    // Plain HTTP on the TLS port gets no page.
    QUrl plain = server.url();
    plain.setScheme(u"http"_s);
    // The same port spoken to in plain HTTP must not answer with a page.
    QVERIFY(!rawExchange(plain, "GET / HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
}

// Runs with a QCoreApplication, whose event loop the network manager needs; no GUI is involved.
QTEST_GUILESS_MAIN(TestServe)
#include "tst_serve.moc"
