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
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

Handler setHandler(Handler handler)
{
    return std::exchange(current(), std::move(handler));
}

} // namespace MessageDialog
