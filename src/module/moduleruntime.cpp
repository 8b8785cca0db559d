// Start-up and shutdown of the module-wide objects.
#include "module/moduleruntime.h"

#include "common/formatsettings.h"
#include "common/moduleerror.h"
#include "search/tf_pesquisaglobal7.h"
#include "search/tf_pesquisaglobal7report.h"
#include "session/sessionsettings.h"
#include "session/tglobal_library.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

// The secrets leave the environment as soon as the module is loaded, before the host or
// the module can start a child process that would inherit them.
__attribute__((constructor)) void takeSecretsAtLoad()
{
    SessionSettings::takeFromEnvironment();
}

} // namespace

ModuleRuntime &ModuleRuntime::instance()
{
    static ModuleRuntime runtime;
    return runtime;
}

void ModuleRuntime::ensureApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(app))
            throw ModuleError(u"O objeto de aplicação do programa hospedeiro não é um QApplication; o módulo precisa de um para as suas janelas."_s);
        if (!m_postRoutine) {
            // Our windows must go before the host's application object does.
            qAddPostRoutine(&ModuleRuntime::releaseAtHostExit);
            m_postRoutine = true;
        }
        return;
    }
    // Must outlive the application object.
    static int argc = 1;
    static char arg0[] = "preembarque";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    // QApplication removes the options it reads from argv, so a later start (after a
    // LibExit) fills it again.
    static char *argv[] = {arg0, arg1, arg2, nullptr};
    const bool headless = qEnvironmentVariableIsEmpty("DISPLAY")
                          && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                          && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    argv[1] = headless ? arg1 : nullptr;
    argv[2] = headless ? arg2 : nullptr;
    argc = headless ? 3 : 1;
    m_ownApp = new QApplication(argc, argv);
}

void ModuleRuntime::ensureStarted()
{
    if (m_state == State::Started)
        return;
    if (m_state == State::Released) {
        // What unloading would have released: a host's application object outlives LibExit,
        // and with it the windows left open then.
        delete m_window.data();
        m_dbSyncCalled = false;
    }
    // A host may set the variables between loading the module and its first call.
    SessionSettings::takeFromEnvironment();
    ensureApplication();
    m_window = new QWidget;
    m_window->setObjectName(u"PreEmbarqueApplication"_s);
    Global_Library = new TGlobal_Library(m_window);
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7(m_window);
    F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(m_window);
    FormatSettings::current().shortDateFormat = u"dd/mm/yyyy"_s;
    m_state = State::Started;
}

void ModuleRuntime::releaseObjects()
{
    // Each reference is cleared before its object goes, as the order of release matters.
    if (TF_PesquisaGlobal7 *dialog = F_PesquisaGlobal7) {
        F_PesquisaGlobal7 = nullptr;
        delete dialog;
    }
    if (TF_PesquisaGlobal7Report *dialog = F_PesquisaGlobal7Report) {
        F_PesquisaGlobal7Report = nullptr;
        delete dialog;
    }
    if (TGlobal_Library *library = Global_Library) {
        Global_Library = nullptr;
        delete library;
    }
}

void ModuleRuntime::libExit()
{
    if (m_state != State::Started) {
        m_state = State::Released;
        return;
    }
    m_state = State::Released;
    releaseObjects();
    if (m_ownApp) {
        // Only unloading may follow, and nothing can safely free a QApplication then.
        delete m_window.data();
        delete m_ownApp;
        m_ownApp = nullptr;
    }
}

void ModuleRuntime::releaseAtHostExit()
{
    ModuleRuntime &runtime = instance();
    runtime.m_postRoutine = false;
    if (runtime.m_state == State::Started)
        runtime.releaseObjects();
    runtime.m_state = State::Released;
    delete runtime.m_window.data();
}
