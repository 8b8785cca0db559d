// The character a key press types, as a character-message handler sees it:
// Ctrl+letter gives the control codes 1-26 (Ctrl+C = 3, Ctrl+V = 22, Ctrl+X = 24),
// Backspace 8, Enter 13 (Ctrl+Enter 10), Escape 27; keys that type nothing give a null QChar.
#pragma once

#include <QChar>

class QKeyEvent;

namespace KeyCharacter {

enum : char16_t {
    CtrlC = 3,
    Backspace = 8,
    LineFeed = 10,
    Enter = 13,
    CtrlV = 22,
    CtrlX = 24,
    Escape = 27,
};

QChar of(const QKeyEvent *event);

} // namespace KeyCharacter
