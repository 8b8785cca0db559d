// Reading the serve command line.
#include "serveoptions.h"

#include "../command.h"
#include "../commandline.h"
#include "../hostsession.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void usage(const QString &problem)
{
    // Throws UsageError and never returns, so code after a call to usage runs only on valid input.
    throw UsageError{problem};
}

// ADDRESS:PORT, [IPV6]:PORT or "localhost:PORT"; names other than localhost are not looked up.
void readListen(const QString &text, ServeOptions &o)
{
    // The last colon is used so that the colons of an IPv6 address stay in the host: "[::1]:8080"
    // gives host "[::1]", then "::1", and port 8080. A value of 0 or less rejects both a missing
    // colon and an empty host such as ":8080".
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        usage(u"--listen precisa de ENDEREÇO:PORTA, não \""_s + text + u"\""_s);
    QString host = text.left(colon);
    const QString portText = text.mid(colon + 1);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // An empty or non-numeric port fails toUInt. Port 0 is accepted and means any free port.
    if (!ok || port > 65535)
        usage(u"--listen: porta inválida \""_s + portText + u"\" (use de 0 a 65535)"_s);
    o.port = quint16(port);
    // Only "localhost", in any letter case, is mapped to loopback; any other name fails setAddress
    // and is reported as an invalid address.
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        o.address = QHostAddress::LocalHost;
    else if (!o.address.setAddress(host))
        usage(u"--listen: endereço IP inválido \""_s + host + u"\""_s);
}

// Accepts values from min to max inclusive, so "--login-delay 0" is valid. NaN and infinity are
// rejected, as is any text that is not a number.
double positive(const QString &text, const QString &option, double min, double max)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < min || value > max)
        usage(u"%1 precisa de um número de %2 a %3, não \"%4\""_s.arg(option, QString::number(min),
                                                                     QString::number(max), text));
    return value;
}

} // namespace

ServeOptions ServeOptions::parse(const QStringList &args)
{
    ServeOptions o;
    QString listen, idle, delay, sessions;
    CommandLine::read(
        u"serve"_s, args,
        {{u"server"_s, u"S"_s, u"banco da planta: identificador Oracle ou sqlite:CAMINHO"_s, &o.server},
         {u"listen"_s, u"ENDEREÇO:PORTA"_s, u"onde atender (padrão 127.0.0.1:8080, só esta máquina; porta 0: uma livre)"_s,
          &listen},
         {u"tls-cert"_s, u"ARQUIVO"_s, u"certificado do servidor (PEM), com a cadeia da planta"_s, &o.certificateFile},
         {u"tls-key"_s, u"ARQUIVO"_s, u"chave privada do certificado (PEM, sem senha)"_s, &o.keyFile},
         {u"insecure-http"_s, {}, u"aceita HTTP sem TLS num endereço de rede (senhas passam sem criptografia)"_s,
          nullptr, &o.insecureHttp},
         {u"idle-timeout"_s, u"MINUTOS"_s, u"encerra a sessão sem uso por esse tempo (padrão 30; aceita frações)"_s, &idle},
         {u"login-delay"_s, u"SEGUNDOS"_s,
          u"espera após uma entrada recusada, dobrada a cada nova recusa do mesmo usuário ou endereço (padrão 1)"_s,
          &delay},
         {u"max-sessions"_s, u"N"_s, u"usuários conectados ao mesmo tempo (padrão 50)"_s, &sessions}});
    if (o.server.isEmpty())
        usage(u"--server é obrigatório"_s);
    if (hasLineBreak(o.server))
        usage(u"o valor de --server não pode conter quebras de linha"_s);
    if (!listen.isEmpty())
        readListen(listen, o);
    // The certificate and key must come together, because tls() looks only at the certificate
    // file.
    if (o.certificateFile.isEmpty() != o.keyFile.isEmpty())
        usage(u"--tls-cert e --tls-key vão juntos"_s);
    // The idle timeout runs from 0.01 to 1440 minutes, that is, one day.
    if (!idle.isEmpty())
        o.idleMinutes = positive(idle, u"--idle-timeout"_s, 0.01, 24 * 60);
    if (!delay.isEmpty())
        o.loginDelaySeconds = positive(delay, u"--login-delay"_s, 0, 60);
    if (!sessions.isEmpty()) {
        const double count = positive(sessions, u"--max-sessions"_s, 1, 1000);
        // Fractions are rejected here, so "2.5" fails while "50" gives 50.
        if (count != std::trunc(count))
            usage(u"--max-sessions precisa de um número inteiro, não \""_s + sessions + u"\""_s);
        o.maxSessions = int(count);
    }
    // This check comes last, after --listen has set the address. The default loopback address
    // passes without TLS.
    if (o.networkReachable() && !o.tls() && !o.insecureHttp)
        usage(u"o endereço %1 é alcançável pela rede: informe --tls-cert e --tls-key (ou --insecure-http, "
              u"com senhas e relatórios passando sem criptografia)"_s.arg(o.address.toString()));
    return o;
}
