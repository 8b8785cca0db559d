// Start-up and shutdown of the module-wide objects, and the application object they
// belong to.
#pragma once

#include <QPointer>
#include <QWidget>

class QApplication;

class ModuleRuntime
{
public:
    enum class State { NotStarted, Started, Released };

    static ModuleRuntime &instance();

    // Starts the module on first use: the secrets left in the environment (see
    // SessionSettings::takeFromEnvironment), the application object (the host's QApplication,
    // else one of our own, offscreen when no display exists), then the global data
    // module, the two search dialogs and the short date format. No database work.
    // A call after LibExit means the host loaded the module again (the library stays
    // mapped, so no start-up ran): it starts afresh, as a first load does.
    void ensureStarted();

    // Frees the two dialogs, then the global data module. When the application object
    // is our own, it goes too, with any form still open. A second call does nothing.
    void libExit();

    State state() const { return m_state; }
    // Never shown; owns the module-wide windows as the application object's stand-in.
    QWidget *applicationWindow() const { return m_window; }
    bool ownsApplication() const { return m_ownApp != nullptr; }
    // Whether the host has called DBSyncXE at least once.
    bool dbSyncCalled() const { return m_dbSyncCalled; }
    void setDbSyncCalled() { m_dbSyncCalled = true; }

private:
    ModuleRuntime() = default;
    static void releaseAtHostExit();
    void ensureApplication();
    void releaseObjects();

    State m_state = State::NotStarted;
    QPointer<QWidget> m_window;
    QApplication *m_ownApp = nullptr;
    bool m_postRoutine = false;
    bool m_dbSyncCalled = false;
};
