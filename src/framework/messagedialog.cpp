// Message boxes behind a replaceable handler.
#include "framework/messagedialog.h"

#include <QGridLayout>
#include <QSpacerItem>

namespace MessageDialog {
namespace {
Handler &current()
{
    static Handler handler;
    return handler;
}

// Room for `title` in the window system's title bar, whose font is usually larger and
// bold, beside its icon and buttons; a short message would otherwise make the box too
// narrow and the title is cut.
int titleBarWidth(const QWidget &box, const QString &title)
{
    if (title.isEmpty())
        return 0;
    QFont font = box.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    constexpr int IconAndButtons = 110;
    constexpr int Widest = 640;
    return qMin(QFontMetrics(font).horizontalAdvance(title) + IconAndButtons, Widest);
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
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(new QSpacerItem(titleBarWidth(box, title), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

Handler setHandler(Handler handler)
{
    return std::exchange(current(), std::move(handler));
}

} // namespace MessageDialog
