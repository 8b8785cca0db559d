// The "view" command of the host program: a report archive in the module's preview
// window, through its C interface like every other command.
#include "viewcommand.h"

#include "command.h"
#include "commandline.h"
#include "hostsession.h"
#include "moduleloader.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

int runView(const QStringList &args)
{
    CommandLine line(u"view"_s);
    line.addPositional(u"ARQUIVO"_s, u"um arquivo de relatório gravado com 'preembarque report --archive'"_s);
    line.parse(args);
    if (line.positionalArguments().isEmpty())
        throw UsageError{u"falta o ARQUIVO de relatório"_s};
    const QString path = line.positionalArguments().first();
    // The two mistakes people make with a file name, said before the module loads.
    const QFileInfo file(path);
    if (file.isDir()) {
        printError(u"\"%1\" é uma pasta, não um arquivo de relatório"_s.arg(path));
        return 1;
    }
    if (!file.exists() && !file.isSymLink()) {
        printError(u"o arquivo de relatório \"%1\" não existe"_s.arg(path));
        return 1;
    }

    ModuleLoader module;
    if (!module.load()) {
        printError(module.errorString());
        return 1;
    }
    // The module checks the archive before any window opens, and the display after that.
    const int status = module.Ex_RControlePreEmbarqueV2Visualiza(QFile::encodeName(path).constData());
    return finishModule(module, status);
}
