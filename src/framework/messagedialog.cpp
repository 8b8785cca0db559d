// Message boxes behind a replaceable handler.
#include "framework/messagedialog.h"

namespace MessageDialog {
namespace {
Handler &current()
{
    static Handler handler;
    return handler;
}
} // namespace

void show(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    if (current()) {
        current()(parent, icon, text);
        return;
    }
    // The caption of the window it speaks for; an empty one would show the program's name
    // instead, and the box would be sized without it, cutting it short.
    const QString title = parent ? parent->window()->windowTitle().trimmed() : QString();
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

Handler setHandler(Handler handler)
{
    return std::exchange(current(), std::move(handler));
}

} // namespace MessageDialog
