// The system's default beep, routed through one replaceable handler so that
// tests can count beeps instead of hearing them.
#pragma once

#include <functional>

namespace SystemBeep {

using Handler = std::function<void()>;

// Sounds the beep through the current handler (QApplication::beep() by default).
void beep();
// Replaces the handler; an empty handler restores the default. Returns the previous one.
Handler setHandler(Handler handler);

} // namespace SystemBeep
