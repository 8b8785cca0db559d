// A failure of a window command shown in a message box as well as on the terminal: a
// person who started the command from a desktop menu sees no terminal.
#pragma once

#include <QString>

class QProcessEnvironment;

namespace FailureBox {

// From now on, show() opens the box (main does it for the window commands).
void enable();

// Whether `env` names a display that a window can be shown on: DISPLAY for X11,
// WAYLAND_DISPLAY for Wayland, as QT_QPA_PLATFORM chooses (offscreen shows nothing).
bool displayAvailable(const QProcessEnvironment &env);

// Shows `message` in a modal error box when enable() was called and the process's
// environment names a display; returns once the box is closed.
void show(const QString &message);

// The box itself, with an application object made for it when there is none.
void showBox(const QString &message);

} // namespace FailureBox
