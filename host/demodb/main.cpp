// preembarque-demodb: the demo-db command in a program of its own, as it carries the plant
// database layer, which the host program leaves to the module. `preembarque demo-db` runs
// it in its place; the passwords come from the environment.
#include "command.h"
#include "commandline.h"
#include "common/moduleerror.h"
#include "demodbcommand.h"
#include "hostsecrets.h"
#include "plantdb/demogenerator.h"
#include "plantdb/demosummary.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A secret main took out of the environment at start-up.
QString requiredEnv(const char *name)
{
    const QString value = HostSecrets::value(name);
    if (value.isEmpty())
        throw ModuleError(u"defina antes a variável de ambiente "_s + QLatin1StringView(name)
                          + u" (nenhuma senha é lida da linha de comando)"_s);
    return value;
}

// demo-db PATH [--scale N] [--seed S] [--user U]
int writeDemoDb(const QStringList &args)
{
    plantdb::DemoOptions options;
    CommandLine line(u"demo-db"_s);
    line.addPositional(u"CAMINHO"_s, u"o novo arquivo do banco (nunca sobre um arquivo existente)"_s);
    line.addOption(u"scale"_s, u"o tamanho: 1 são cerca de 1.000 caixas (1 a %1)"_s.arg(plantdb::DemoOptions::MaxScale),
                   u"N"_s);
    line.addOption(u"seed"_s, u"a semente dos números aleatórios, para repetir um banco"_s, u"S"_s);
    line.addOption(u"user"_s, u"o usuário do banco a criar"_s, u"U"_s);
    line.parse(args);
    if (line.positionalArguments().isEmpty())
        throw UsageError{u"falta o CAMINHO do banco"_s};
    const QString path = line.positionalArguments().first();
    if (line.isSet(u"scale"_s)) {
        bool ok = false;
        const QString value = line.value(u"scale"_s);
        options.scale = value.toInt(&ok);
        if (!ok || options.scale < 1 || options.scale > plantdb::DemoOptions::MaxScale)
            throw UsageError{u"--scale precisa de um número inteiro de 1 a %1, não \"%2\""_s
                                 .arg(plantdb::DemoOptions::MaxScale)
                                 .arg(value)};
    }
    if (line.isSet(u"seed"_s)) {
        bool ok = false;
        options.seed = line.value(u"seed"_s).toULongLong(&ok);
        if (!ok)
            throw UsageError{u"--seed precisa de um número inteiro, não \"%1\""_s.arg(line.value(u"seed"_s))};
    }
    if (line.isSet(u"user"_s)) {
        options.user = line.value(u"user"_s);
        if (options.user.trimmed().isEmpty())
            throw UsageError{u"--user precisa de um nome de usuário"_s};
        // Nobody could type such a name at a login, nor pass it in a connection block.
        if (std::any_of(options.user.cbegin(), options.user.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; }))
            throw UsageError{u"--user não pode conter caracteres de controle (quebras de linha, tabulações)"_s};
    }
    options.path = path;
    options.password = requiredEnv(HostSecrets::UserPasswordVariable);
    options.rolePassword = requiredEnv(HostSecrets::RolePasswordVariable);
    HostSecrets::wipe();

    plantdb::DemoGenerator generator(options);
    generator.run();
    QTextStream out(stdout);
    out << u"Banco da planta gravado: %1 (escala %2, semente %3, %4 linhas)\n"_s.arg(path)
               .arg(options.scale)
               .arg(options.seed)
               .arg(generator.rowCount());
    out << u"Somente o dono do arquivo pode lê-lo e alterá-lo (modo 0600): ele guarda as senhas e todos os dados da planta.\n"_s;
    out << plantdb::DemoSummary::describe(path, options.user);
    return 0;
}

} // namespace

const QList<Command> &commands()
{
    static const QList<Command> table = {demoDbCommand(writeDemoDb)};
    return table;
}

// The arguments are those after "demo-db" on the host program's command line.
int main(int argc, char **argv)
{
    HostSecrets::takeFromEnvironment({HostSecrets::UserPasswordVariable, HostSecrets::RolePasswordVariable,
                                      HostSecrets::ServicePasswordVariable});
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return runCommand(commands().first(), args);
}
