// Maps Qt key events to the characters a character-message handler receives.
#include "framework/keycharacter.h"

#include <QKeyEvent>

namespace KeyCharacter {

QChar of(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(Backspace);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(mods & Qt::ControlModifier ? LineFeed : Enter);
    case Qt::Key_Escape:
        return QChar(Escape);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab is a dialog key that moves the focus; it never reaches a control as text.
        return {};
    default:
        break;
    }
    // Alt+key is a menu mnemonic, not typed text.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier))
        return {};
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        return {};
    }
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

} // namespace KeyCharacter
