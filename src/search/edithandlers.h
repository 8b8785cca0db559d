// The exit and key-down handlers of an edit box, as a form assigns them: one handler of
// each kind per edit, readable and replaceable, so that a component can save the form's
// handler, install its own and call the saved one from it.
//
// Exit runs when the focus leaves the edit for another control of the application (not
// for a popup or another window), after the edit has finished its own focus-out work; for
// a document-number edit that is after its field was written. Key-down runs before the
// edit sees the key; a handler that sets the key to 0 consumes it.
#pragma once

#include <Qt>
#include <functional>

class QLineEdit;
class QObject;

namespace EditHandlers {

using ExitHandler = std::function<void(QObject *sender)>;
using KeyHandler = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;

ExitHandler onExit(const QLineEdit *edit);
void setOnExit(QLineEdit *edit, ExitHandler handler);
KeyHandler onKeyDown(const QLineEdit *edit);
void setOnKeyDown(QLineEdit *edit, KeyHandler handler);

} // namespace EditHandlers
