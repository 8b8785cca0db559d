// demo-db PATH [--scale N] [--seed S] [--user U]; the passwords come from the environment.
#include "demodbcommand.h"

#include "command.h"
#include "common/moduleerror.h"
#include "plantdb/demogenerator.h"
#include "plantdb/demosummary.h"

#include <QTextStream>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString requiredEnv(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw ModuleError(u"set the environment variable "_s + QLatin1StringView(name)
                          + u" first (no password is taken from the command line)"_s);
    return value;
}

} // namespace

int runDemoDb(const QStringList &args)
{
    plantdb::DemoOptions options;
    QString path;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == u"--scale"_s || a == u"--seed"_s || a == u"--user"_s) {
            if (!hasValue)
                throw UsageError{a + u" needs a value"_s};
            const QString value = args.at(++i);
            bool ok = true;
            if (a == u"--scale"_s) {
                options.scale = value.toInt(&ok);
                if (!ok || options.scale < 1 || options.scale > plantdb::DemoOptions::MaxScale)
                    throw UsageError{u"--scale precisa de um número inteiro de 1 a %1, não \"%2\""_s
                                         .arg(plantdb::DemoOptions::MaxScale)
                                         .arg(value)};
            } else if (a == u"--seed"_s) {
                options.seed = value.toULongLong(&ok);
            } else {
                options.user = value;
                ok = !value.trimmed().isEmpty();
            }
            if (!ok)
                throw UsageError{u"bad value for "_s + a + u": "_s + value};
        } else if (a.startsWith(u"-"_s) || !path.isEmpty()) {
            throw UsageError{u"unexpected argument: "_s + a};
        } else {
            path = a;
        }
    }
    if (path.isEmpty())
        throw UsageError{u"the database PATH is missing"_s};
    options.path = path;
    options.password = requiredEnv("PREEMBARQUE_PASSWORD");
    options.rolePassword = requiredEnv("PREEMBARQUE_ROLE_PASSWORD");

    plantdb::DemoGenerator generator(options);
    generator.run();
    QTextStream out(stdout);
    out << u"Plant database written: %1 (scale %2, seed %3, %4 rows)\n"_s.arg(path)
               .arg(options.scale)
               .arg(options.seed)
               .arg(generator.rowCount());
    out << u"Somente o dono do arquivo pode lê-lo e alterá-lo (modo 0600): ele guarda as senhas e todos os dados da planta.\n"_s;
    out << plantdb::DemoSummary::describe(path, options.user);
    return 0;
}
