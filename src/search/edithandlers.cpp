// Edit handlers: a small object under each edit that holds its handlers and watches it.
#include "search/edithandlers.h"

#include "framework/errordisplay.h"
#include "input/tkvdbedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class HandlerHub : public QObject
{
public:
    explicit HandlerHub(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        edit->installEventFilter(this);
        // A document-number edit says itself when its exit work is done.
        if (auto *dbEdit = qobject_cast<TkvDBEdit *>(edit))
            connect(dbEdit, &TkvDBEdit::exited, this, &HandlerHub::exited);
    }

    static HandlerHub *of(const QLineEdit *edit)
    {
        for (QObject *child : edit->children()) {
            if (auto *hub = dynamic_cast<HandlerHub *>(child))
                return hub;
        }
        return nullptr;
    }

    static HandlerHub *make(QLineEdit *edit)
    {
        HandlerHub *hub = of(edit);
        return hub ? hub : new HandlerHub(edit);
    }

    EditHandlers::ExitHandler exitHandler;
    EditHandlers::KeyHandler keyHandler;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An edit being destroyed (no longer a line edit) that drops its focus has not
        // been left by the user.
        if (watched != m_edit || !qobject_cast<QLineEdit *>(m_edit))
            return false;
        if (event->type() == QEvent::KeyPress && keyHandler) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            int key = keyEvent->key();
            const EditHandlers::KeyHandler handler = keyHandler;
            ErrorDisplay::run(m_edit, [&] { handler(m_edit, key, keyEvent->modifiers()); });
            return key == 0;
        }
        if (event->type() == QEvent::FocusOut && !qobject_cast<TkvDBEdit *>(m_edit)) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                return false;
            // The edit finishes its own focus-out work before the form hears of it.
            static_cast<QObject *>(m_edit)->event(event);
            exited();
            return true;
        }
        return false;
    }

private:
    void exited()
    {
        if (!exitHandler)
            return;
        const EditHandlers::ExitHandler handler = exitHandler;
        ErrorDisplay::run(m_edit, [&] { handler(m_edit); });
    }

    QLineEdit *m_edit;
};

} // namespace

namespace EditHandlers {

ExitHandler onExit(const QLineEdit *edit)
{
    const HandlerHub *hub = HandlerHub::of(edit);
    return hub ? hub->exitHandler : ExitHandler();
}

void setOnExit(QLineEdit *edit, ExitHandler handler)
{
    HandlerHub::make(edit)->exitHandler = std::move(handler);
}

KeyHandler onKeyDown(const QLineEdit *edit)
{
    const HandlerHub *hub = HandlerHub::of(edit);
    return hub ? hub->keyHandler : KeyHandler();
}

void setOnKeyDown(QLineEdit *edit, KeyHandler handler)
{
    HandlerHub::make(edit)->keyHandler = std::move(handler);
}

} // namespace EditHandlers
