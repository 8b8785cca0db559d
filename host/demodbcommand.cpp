// The host program's demo-db: finds the demo generator and runs it in this process's place.
#include "demodbcommand.h"

#include "common/moduleerror.h"
#include "hostsecrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

// Beside this program in a build tree, else in the libexec folder of its installation,
// found from where this program lies so that a tree installed under DESTDIR or unpacked
// elsewhere works as well.
QString generatorPath()
{
    const QDir here = QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).absoluteDir();
    const QString name = QStringLiteral(PREEMBARQUE_DEMODB_NAME);
    const QStringList places{here.filePath(name),
                             QDir::cleanPath(here.filePath(QStringLiteral(PREEMBARQUE_BIN_TO_LIBEXEC) + u'/' + name))};
    for (const QString &path : places) {
        const QFileInfo file(path);
        if (file.isFile() && file.isExecutable())
            return path;
    }
    throw ModuleError(u"o programa que grava o banco de demonstração não foi encontrado (%1)"_s.arg(
        places.join(u", "_s)));
}

// This process's environment with the passwords main took out of it put back, for the
// generator alone (it takes them out again first thing).
QList<QByteArray> generatorEnvironment()
{
    QList<QByteArray> entries;
    for (char **entry = environ; *entry; ++entry)
        entries << QByteArray(*entry);
    for (const char *variable : {HostSecrets::UserPasswordVariable, HostSecrets::RolePasswordVariable}) {
        const QString value = HostSecrets::value(variable);
        if (!value.isNull())
            entries << QByteArray(variable) + '=' + value.toLocal8Bit();
    }
    return entries;
}

std::vector<char *> pointers(QList<QByteArray> &words)
{
    std::vector<char *> out;
    for (QByteArray &word : words)
        out.push_back(word.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

int runDemoDb(const QStringList &args)
{
    const QByteArray program = QFile::encodeName(generatorPath());
    QList<QByteArray> words{program};
    for (const QString &arg : args)
        words << arg.toLocal8Bit();
    QList<QByteArray> environment = generatorEnvironment();
    execve(program.constData(), pointers(words).data(), pointers(environment).data());
    const int error = errno;
    for (QByteArray &entry : environment)
        sodium_memzero(entry.data(), size_t(entry.size()));
    throw ModuleError(u"não foi possível executar %1: %2"_s.arg(QFile::decodeName(program),
                                                                  QString::fromLocal8Bit(std::strerror(error))));
}
