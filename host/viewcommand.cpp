// The "view" command of the host program. It is a viewer tool, not a database client,
// so it uses the framework and printing libraries directly instead of the module's C
// interface.
#include "viewcommand.h"

#include "command.h"
#include "commandline.h"
#include "common/moduleerror.h"
#include "framework/tcf_preview7.h"
#include "printing/reportarchive.h"

#include <QApplication>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

int runView(const QStringList &args)
{
    CommandLine line(u"view"_s);
    line.addPositional(u"ARQUIVO"_s, u"um arquivo de relatório gravado com 'preembarque report --archive'"_s);
    line.parse(args);
    if (line.positionalArguments().isEmpty())
        throw UsageError{u"falta o ARQUIVO de relatório"_s};
    const QString path = line.positionalArguments().first();

    // Check the file's tables, page index and first page before any window exists; the
    // other pages are read as they are shown, so a large archive opens at once.
    PageModelPtr pages;
    try {
        pages = ReportArchive::open(path);
    } catch (const ModuleError &e) {
        throw ModuleError(u"não foi possível abrir %1: %2"_s.arg(path, e.message()));
    }
    if (!hasDisplay())
        throw ModuleError(u"não há tela para mostrar a visualização (defina DISPLAY ou QT_QPA_PLATFORM)"_s);

    static int argc = 1;
    static char name[] = "preembarque";
    static char *argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);

    auto window = std::make_unique<TCF_Preview7>();
    CF_Preview7 = window.get();
    if (!pages->documentName().isEmpty())
        window->setWindowTitle(window->windowTitle() + u" - "_s + pages->documentName());
    window->ExecutePages(pages);
    return 0;
}
