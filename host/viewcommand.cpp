// The "view" command of the host program. It is a viewer tool, not a database client,
// so it uses the framework and printing libraries directly instead of the module's C
// interface.
#include "viewcommand.h"

#include "command.h"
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
    if (args.size() != 1 || args.first().startsWith(u"-"_s))
        throw UsageError{u"view needs exactly one archive file"_s};
    const QString path = args.first();

    // Read and check the whole file before any window exists.
    PageModelPtr pages;
    try {
        pages = std::make_shared<const PageModel>(ReportArchive::load(path));
    } catch (const ModuleError &e) {
        throw ModuleError(u"cannot open %1: %2"_s.arg(path, e.message()));
    }
    if (!hasDisplay())
        throw ModuleError(u"no display to show the preview on (set DISPLAY or QT_QPA_PLATFORM)"_s);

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
