// Modal message boxes with one OK button, routed through one replaceable handler so
// that tests can capture the text instead of running a modal loop.
#pragma once

#include <QMessageBox>

#include <functional>

namespace MessageDialog {

using Handler = std::function<void(QWidget *parent, QMessageBox::Icon icon, const QString &text)>;

// Shows `text` with `icon` and one OK button, modal to `parent`'s window and titled with
// that window's caption.
void show(QWidget *parent, QMessageBox::Icon icon, const QString &text);
// Replaces the handler; an empty handler restores the message box. Returns the previous one.
Handler setHandler(Handler handler);

} // namespace MessageDialog
