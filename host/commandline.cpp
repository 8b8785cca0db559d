// One subcommand's command line and the program's help texts.
#include "commandline.h"

#include "command.h"
#include "common/moduleerror.h"

#include <QRegularExpression>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// What commands share, for those with `traits`: where passwords come from, the module to
// load, the two kinds of server, how numbers are written.
QString conventions(unsigned traits)
{
    // Tests one bit of the `traits` mask passed in, which may combine several traits.
    const auto has = [traits](Command::Trait trait) { return (traits & trait) != 0; };
    QString environment;
    if (has(Command::Passwords))
        environment += u"  PREEMBARQUE_PASSWORD          senha do usuário do banco (nunca na linha de comando)\n"
                       u"  PREEMBARQUE_ROLE_PASSWORD     senha do papel KERVA_USER (letras e dígitos)\n"_s;
    if (has(Command::Server))
        environment += u"  PREEMBARQUE_SERVICE_PASSWORD  senha de KERVA$PDV, usada só no modo offline\n"_s;
    if (has(Command::Module))
        environment += u"  PREEMBARQUE_MODULE            o módulo a carregar (o mesmo que --module CAMINHO)\n"_s;
    QString text;
    // The "Ambiente:" heading appears only when at least one variable applies to these traits.
    if (!environment.isEmpty())
        text += u"Ambiente:\n"_s + environment;
    if (has(Command::Module)) {
        text += u"Em qualquer comando, antes ou depois do nome do comando, --module CAMINHO escolhe o módulo a\n"
                u"carregar"_s;
        // --verbose is named only for commands that show a report.
        text += has(Command::Report) ? u" e --verbose mostra também os avisos (como a fonte que substitui a Arial).\n"_s
                                     : u".\n"_s;
    }
    if (has(Command::Server))
        text += u"\n"
                u"--server aceita duas formas:\n"
                u"  NOME                 identificador de conexão Oracle (nome de serviço ou easy connect,\n"
                u"                       como servidor:1521/PLANTA); requer o driver QOCI do Qt\n"
                u"  sqlite:CAMINHO       um banco da planta embutido (arquivo SQLite)\n"_s;
    // The sentence about session-configured weights and dates is added only when the command also
    // reaches a server.
    if (has(Command::Report))
        text += u"\n"
                u"Números que o módulo formata (totais, contagem de páginas) usam os separadores da\n"
                u"localidade do sistema (LC_ALL, LC_NUMERIC, senão LANG); sem localidade definida\n"
                u"(C ou POSIX) valem os do Brasil (1.234,567)."_s
                + (has(Command::Server) ? u" Pesos e datas vindos do banco seguem a\n"
                                          u"configuração de idioma da sessão.\n"_s
                                        : u"\n"_s);
    return text;
}

QString usageLine(const Command &c)
{
    return u"uso: preembarque "_s + QString::fromUtf8(c.name) + u" "_s + QString::fromUtf8(c.usage) + u"\n"_s;
}

const Command *findCommand(const QString &name)
{
    // Linear search by name; returns null when no entry matches.
    for (const Command &c : commands())
        if (name == QString::fromUtf8(c.name))
            return &c;
    return nullptr;
}

// QCommandLineParser's own messages are English; the program speaks Portuguese.
QString translated(const QCommandLineParser &parser)
{
    // Unknown options are reported before any other parser error. A one-letter name gets one dash
    // and any longer name two, so "x" and "foo" read "-x, --foo".
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
        QStringList dashed;
        for (const QString &n : unknown)
            dashed << (n.size() == 1 ? u"-"_s : u"--"_s) + n;
        return u"opção desconhecida: "_s + dashed.join(u", "_s);
    }
    // These patterns match the parser's English texts. The captured option name is kept and the
    // rest is translated; any other error passes through unchanged.
    static const QRegularExpression missing(u"^Missing value after '(.*)'\\.$"_s);
    static const QRegularExpression unexpected(u"^Unexpected value after '(.*)'\\.$"_s);
    const QString error = parser.errorText();
    if (const auto m = missing.match(error); m.hasMatch())
        return m.captured(1) + u" precisa de um valor"_s;
    if (const auto m = unexpected.match(error); m.hasMatch())
        return m.captured(1) + u" não aceita valor"_s;
    return error;
}

} // namespace

int runCommand(const Command &command, const QStringList &args, void (*showFailure)(const QString &message))
{
    // HelpShown and UsageError are caught before the catch-all, which would otherwise treat them
    // as failures and return 1.
    try {
        return command.run(args);
    } catch (const HelpShown &) {
        return 0;
    } catch (const UsageError &e) {
        QTextStream(stderr) << u"preembarque: "_s << e.message << u"\n"_s << CommandLine::shortUsage(command);
        return 2;
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        // When a handler is given, the message goes only to it and not to stderr.
        if (showFailure)
            showFailure(message);
        else
            QTextStream(stderr) << u"preembarque: "_s << message << u"\n"_s;
        return 1;
    }
}

CommandLine::CommandLine(const QString &command)
    : m_command(findCommand(command))
{
    // The name must be an entry of commands(); helpText and the usage line read this pointer.
    Q_ASSERT(m_command);
    // A single-dash word such as "-help" is read like "--help".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are registered with the parser but not put in `m_entries`; helpText appends
    // their lines after the command's own.
    m_parser.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
    m_parser.addOption(QCommandLineOption(u"version"_s));
}

void CommandLine::addOption(const QString &name, const QString &description, const QString &valueName)
{
    m_parser.addOption(QCommandLineOption(name, description, valueName));
    // The help names a value option with its placeholder, e.g. "--scale N".
    m_entries.append({u"--"_s + name + (valueName.isEmpty() ? QString() : u" "_s + valueName), description});
}

void CommandLine::addPositional(const QString &name, const QString &description)
{
    m_parser.addPositionalArgument(name, description);
    // Each positional is inserted after the earlier ones and ahead of every option, whatever the
    // call order. In demo-db, "CAMINHO" heads the list before "--scale N".
    m_entries.insert(m_positionals++, {name, description});
}

void CommandLine::parse(const QStringList &args)
{
    // The parser treats the first word as the program name, so a placeholder comes before the
    // command's arguments.
    if (!m_parser.parse(QStringList{u"preembarque"_s} + args))
        throw UsageError{translated(m_parser)};
    // Help is checked first: with both --help and --version set, only the help is printed.
    if (m_parser.isSet(u"help"_s)) {
        QTextStream(stdout) << helpText();
        throw HelpShown{};
    }
    if (m_parser.isSet(u"version"_s)) {
        QTextStream(stdout) << versionText() << u"\n"_s;
        throw HelpShown{};
    }
    // Words beyond the declared positionals are refused, and only the first is named: two paths
    // given to demo-db report the second.
    const QStringList extra = m_parser.positionalArguments().mid(m_positionals);
    if (!extra.isEmpty())
        throw UsageError{u"argumento inesperado: "_s + extra.first()};
}

void CommandLine::read(const QString &command, const QStringList &args, const QList<OptionDefinition> &options)
{
    CommandLine line(command);
    // A definition without `value` is registered as a flag with no value name, so it needs a
    // non-null `flag`.
    for (const OptionDefinition &o : options)
        line.addOption(o.name, o.description, o.value ? o.valueName : QString());
    line.parse(args);
    for (const OptionDefinition &o : options) {
        // An option not given leaves its target as the caller preset it.
        if (!line.isSet(o.name))
            continue;
        if (o.value)
            *o.value = line.value(o.name);
        else
            *o.flag = true;
    }
}

QString CommandLine::helpText() const
{
    QString text = usageLine(*m_command) + QString::fromUtf8(m_command->summary) + u"\n\nOpções:\n"_s;
    QList<Entry> entries = m_entries;
    entries.append({u"-h, --help"_s, u"mostra esta ajuda"_s});
    entries.append({u"--version"_s, u"mostra a versão do programa"_s});
    // `width` is the longest entry name. Padding each name to width + 2 lines up the descriptions:
    // with "-h, --help" (10 characters) the longest, every description starts at column 14.
    qsizetype width = 0;
    for (const Entry &e : entries)
        width = std::max(width, e.names.size());
    for (const Entry &e : entries)
        text += u"  "_s + e.names.leftJustified(width + 2) + e.description + u"\n"_s;
    const QString notes = conventions(m_command->traits);
    // A command with no traits gets no conventions and so no trailing blank line.
    return notes.isEmpty() ? text : text + u"\n"_s + notes;
}

QString CommandLine::overview()
{
    QString text = u"uso: preembarque COMANDO [OPÇÕES]\n\nComandos:\n"_s;
    for (const Command &c : commands())
        text += u"  preembarque "_s + QString::fromUtf8(c.name) + u" "_s + QString::fromUtf8(c.usage)
                + u"\n      "_s + QString::fromUtf8(c.summary) + u"\n"_s;
    text += u"\n'preembarque COMANDO --help' mostra as opções de um comando; "
            u"'preembarque --version', a versão.\n\n"_s;
    // ~0u sets every trait bit, so the overview includes every environment variable and every
    // note.
    return text + conventions(~0u);
}

QString CommandLine::shortUsage(const Command &command)
{
    return usageLine(command) + u"'preembarque "_s + QString::fromUtf8(command.name)
           + u" --help' mostra todas as opções.\n"_s;
}

QString CommandLine::versionText()
{
    return u"preembarque "_s + QStringLiteral(PREEMBARQUE_VERSION);
}
