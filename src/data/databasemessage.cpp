// Portuguese sentences for the Oracle error codes a person meets at the connect and in
// the report's statements.
#include "data/databasemessage.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Each entry holds views of string literals, which live for the whole program, so the table needs
// no allocation and can be constexpr.
struct KnownCode
{
    QStringView code;
    QStringView sentence;  // %1: the name Oracle quotes in its text, when it quotes one
};

// Lookup walks this list in order and stops at the first code that equals the line's code, so a
// code listed twice would only ever use its first sentence. Only the ORA-01979 sentence has a %1
// slot.
constexpr KnownCode kKnownCodes[] = {
    {u"ORA-01017", u"Usuário ou senha inválidos; acesso negado"},
    {u"ORA-01005", u"Senha não informada; acesso negado"},
    {u"ORA-28000", u"A conta do usuário está bloqueada; acesso negado"},
    {u"ORA-28001", u"A senha do usuário expirou; acesso negado"},
    {u"ORA-01045", u"O usuário não tem permissão para abrir uma sessão no banco; acesso negado"},
    {u"ORA-01979", u"Senha do papel %1 ausente ou inválida; o papel não foi ativado"},
    {u"ORA-01031", u"Privilégios insuficientes"},
    {u"ORA-12154", u"O servidor de banco informado não foi encontrado"},
    {u"ORA-12514", u"O servidor de banco não conhece o serviço informado"},
    {u"ORA-12541", u"O servidor de banco não responde no endereço informado"},
    {u"ORA-12170", u"Tempo esgotado ao conectar ao servidor de banco"},
    {u"ORA-03113", u"A conexão com o banco foi interrompida"},
    {u"ORA-03114", u"Sem conexão com o banco"},
    {u"ORA-00942", u"Tabela ou visão inexistente"},
    {u"ORA-01722", u"Número inválido"},
    {u"ORA-01426", u"Estouro numérico"},
};

QString readableLine(const QString &line)
{
    // Matches only when the code starts the line and is followed by a colon; the lazy capture plus
    // the trailing \s* leaves trailing blanks out of group 2. A code in the middle of a line, or
    // after leading spaces, leaves the line as it was.
    static const QRegularExpression codeLine(u"^(ORA-\\d{5}):\\s*(.*?)\\s*$"_s);
    const QRegularExpressionMatch m = codeLine.match(line);
    if (!m.hasMatch())
        return line;
    const QString code = m.captured(1);
    for (const KnownCode &known : kKnownCodes) {
        if (known.code != code)
            continue;
        QString sentence = known.sentence.toString();
        // Fills %1 with the first single-quoted text in Oracle's message, e.g. "ORA-01979: missing
        // or invalid password for role 'ADM'" gives "Senha do papel ADM ausente ou inválida...".
        // Without a quote, " %1" is removed together with its space, so no double blank is left.
        if (sentence.contains(u"%1")) {
            static const QRegularExpression quoted(u"'([^']*)'"_s);
            const QRegularExpressionMatch name = quoted.match(m.captured(2));
            sentence = name.hasMatch() ? sentence.arg(name.captured(1))
                                       : sentence.remove(u" %1"_s);
        }
        // Oracle's own English text is dropped and only the code is kept, e.g. "Privilégios
        // insuficientes (ORA-01031)".
        return sentence + u" ("_s + code + u")"_s;
    }
    return line;
}

} // namespace

QString readableDatabaseMessage(const QString &message)
{
    // Messages with no code come back exactly as given, surrounding whitespace included; only the
    // converted path trims.
    if (!message.contains(u"ORA-"))
        return message;
    // Each line is converted on its own, so a message with several Oracle lines gets a sentence
    // for each known code.
    QStringList lines = message.split(u'\n');
    for (QString &line : lines)
        line = readableLine(line);
    // Trimming drops blank lines and spaces at both ends of the joined text.
    return lines.join(u'\n').trimmed();
}
