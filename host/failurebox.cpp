// Failures of the window commands in a message box.
#include "failurebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcessEnvironment>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// False until enable() is called; while it stays false, show() does nothing, so commands that are
// not window commands never open a box.
bool enabled = false;

} // namespace

namespace FailureBox {

void enable()
{
    enabled = true;
}

bool displayAvailable(const QProcessEnvironment &env)
{
    const QString platform = env.value(u"QT_QPA_PLATFORM"_s);
    const bool x11 = !env.value(u"DISPLAY"_s).isEmpty();
    const bool wayland = !env.value(u"WAYLAND_DISPLAY"_s).isEmpty();
    // With no platform chosen, Qt picks one itself, so either display will do; a platform
    // beginning with xcb needs DISPLAY and one beginning with wayland needs WAYLAND_DISPLAY. For
    // example, QT_QPA_PLATFORM=wayland with only DISPLAY set gives false, and offscreen gives
    // false whatever is set.
    if (platform.isEmpty())
        return x11 || wayland;
    if (platform.startsWith(u"xcb"_s))
        return x11;
    if (platform.startsWith(u"wayland"_s))
        return wayland;
    return false;
}

void show(const QString &message)
{
    if (enabled && displayAvailable(QProcessEnvironment::systemEnvironment()))
        showBox(message);
}

void showBox(const QString &message)
{
    // The module's own application object is gone with its LibExit by now.
    std::unique_ptr<QApplication> app;
    // QApplication keeps references to argc and argv, so they must outlive it; static storage
    // guarantees that.
    static int argc = 1;
    static char arg0[] = "preembarque";
    static char *argv[] = {arg0, nullptr};
    // An application object that still exists is used as it is; one made here is destroyed when
    // the function returns.
    if (!QCoreApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);
    QMessageBox box(QMessageBox::Critical, u"Não foi possível abrir a janela"_s, message,
                    QMessageBox::Ok);
    box.exec();
}

} // namespace FailureBox
