// The command line of one subcommand, read with QCommandLineParser: its options, its own
// help (-h, --help) and the program's version (--version), with texts in Portuguese.
#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

struct Command;

// One option of a command: "--name VALUE" into `value` (kept as preset when not given), or
// the flag "--name" into `flag`.
struct OptionDefinition
{
    QString name, valueName, description;
    QString *value = nullptr;
    bool *flag = nullptr;
};

// Thrown after --help or --version has been answered: the program ends with 0.
struct HelpShown
{
};

// Runs `command` with `args` (the words after its name) and returns the program's exit
// code: the command's own; 0 after its help; 2 after a bad command line, which is named
// on one line followed by the command's usage; 1 after a failure, whose message goes to
// `showFailure` (by default, one line on standard error).
int runCommand(const Command &command, const QStringList &args,
               void (*showFailure)(const QString &message) = nullptr);

class CommandLine
{
public:
    // `command` names an entry of commands(), whose usage line heads the help.
    explicit CommandLine(const QString &command);

    // An option "--name VALUE" (a flag when `valueName` is empty).
    void addOption(const QString &name, const QString &description, const QString &valueName = {});
    void addPositional(const QString &name, const QString &description);

    // Reads `args` (the words after the command's name). --help or -h prints the help on
    // stdout and --version the version, then throw HelpShown; an unknown option, a missing
    // value or an extra word throws UsageError with one line.
    void parse(const QStringList &args);

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    // The option's last value ("" when not given).
    QString value(const QString &name) const { return m_parser.value(name); }
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }

    // The whole help: usage line, summary, options, environment and conventions.
    QString helpText() const;

    // The program's usage: every command, then the environment and conventions.
    static QString overview();
    // What follows a bad command line: the command's usage line and where to find more.
    static QString shortUsage(const Command &command);
    // "preembarque 1.0".
    static QString versionText();

    // Reads `args` for `command` into the fields of `options`; as parse().
    static void read(const QString &command, const QStringList &args, const QList<OptionDefinition> &options);

private:
    struct Entry
    {
        QString names, description;
    };
    QCommandLineParser m_parser;
    const Command *m_command = nullptr;
    QList<Entry> m_entries;
    int m_positionals = 0;
};
