// The serve command: takes the secrets out of the environment, listens (with TLS beyond
// this machine), says where, and serves until it is stopped (SIGINT, SIGTERM), ending every
// session on the way out.
#include "servecommand.h"

#include "../hostsession.h"
#include "connectionguard.h"
#include "reportserver.h"
#include "serveoptions.h"
#include "servicesecrets.h"
#include "sessionstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>

#include <csignal>
#include <cstdio>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The most one request may send: the forms are a few hundred bytes.
constexpr qint64 MaxRequestBytes = 64 * 1024;
// A connection silent this long is closed (a download in progress is not silent).
constexpr int ConnectionIdleMs = 120000;

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(g_signalPipe[1], &byte, 1);
}

// The certificate (with the chain after it in the same file) and its key; false with a
// message printed when they cannot be read.
bool loadTls(const ServeOptions &o, QSslConfiguration &conf)
{
    if (!QSslSocket::supportsSsl()) {
        printError(u"este Qt não tem suporte a TLS (falta o plugin do OpenSSL)"_s);
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(o.certificateFile, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        printError(u"não foi possível ler o certificado (PEM) em \"%1\""_s.arg(o.certificateFile));
        return false;
    }
    QFile keyFile(o.keyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        printError(u"não foi possível ler a chave em \"%1\": %2"_s.arg(o.keyFile, keyFile.errorString()));
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        printError(u"\"%1\" não tem uma chave privada PEM (RSA ou EC) sem senha"_s.arg(o.keyFile));
        return false;
    }
    conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificateChain(chain);
    conf.setPrivateKey(key);
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);  // desks log in with a password, not a certificate
    return true;
}

QString hostText(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv6Protocol ? u"["_s + address.toString() + u"]"_s
                                                               : address.toString();
}

} // namespace

int runServe(const QStringList &args)
{
    // Before anything else, so no process started later inherits them.
    ServiceSecrets secrets;
    const ServeOptions options = ServeOptions::parse(args);
    if (secrets.rolePassword().isEmpty()) {
        printError(u"defina a variável de ambiente PREEMBARQUE_ROLE_PASSWORD com a senha do papel do banco"_s);
        return 1;
    }
    if (sodium_init() < 0) {
        printError(u"não foi possível iniciar a libsodium"_s);
        return 1;
    }
    static int argc = 1;
    static char arg0[] = "preembarque";
    static char *argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);

    QSslConfiguration tls;
    if (options.tls() && !loadTls(options, tls))
        return 1;
    ConnectionGuard guard(MaxRequestBytes, ConnectionIdleMs);
    SessionStore sessions(options, secrets);
    ReportServer server(&sessions, &guard, options.tls());
    QTcpServer *listener = nullptr;
    if (options.tls()) {
        auto *ssl = new GuardedServer<QSslServer>(&guard);
        ssl->setSslConfiguration(tls);
        listener = ssl;
    } else {
        listener = new GuardedServer<QTcpServer>(&guard);
    }
    if (!listener->listen(options.address, options.port)) {
        printError(u"não foi possível atender em %1:%2: %3"_s.arg(hostText(options.address))
                       .arg(options.port)
                       .arg(listener->errorString()));
        delete listener;
        return 1;
    }
    server.bind(listener);

    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }

    const QString url = (options.tls() ? u"https://"_s : u"http://"_s) + hostText(options.address) + u":"_s
                        + QString::number(listener->serverPort()) + u"/"_s;
    if (options.insecureHttp && options.networkReachable() && !options.tls())
        printError(u"atenção: HTTP sem TLS num endereço de rede (--insecure-http): senhas e relatórios passam "
                   u"pela rede sem criptografia"_s);
    QString where = options.tls() ? u"com TLS"_s : u"sem TLS"_s;
    if (!options.networkReachable())
        where += u", só nesta máquina"_s;
    std::printf("%s\n", (u"Relatório servido em "_s + url + u" ("_s + where + u"); Ctrl+C termina."_s)
                            .toLocal8Bit()
                            .constData());
    std::fflush(stdout);
    return app.exec();
}
