// The application-wide guard that leaves Esc to an open popup.
#include "framework/popupescape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

class Guard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                // An accepted override delivers the key as a key press, which goes to the
                // popup; the popup closes itself on Esc.
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace PopupEscape {

void install()
{
    static QPointer<Guard> guard;
    if (guard || !qApp)
        return;
    // Owned by the application, so a module started again with a new one installs anew.
    guard = new Guard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace PopupEscape
