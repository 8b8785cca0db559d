// The system's default beep behind a replaceable handler.
#include "framework/systembeep.h"

#include <QApplication>

namespace SystemBeep {
namespace {
Handler &current()
{
    static Handler handler;
    return handler;
}
} // namespace

void beep()
{
    if (current())
        current()();
    else
        QApplication::beep();
}

Handler setHandler(Handler handler)
{
    return std::exchange(current(), std::move(handler));
}

} // namespace SystemBeep
