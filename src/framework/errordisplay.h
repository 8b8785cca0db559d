// The application's error display: runs a handler and shows what it throws in a
// critical message box (through MessageDialog, so tests can capture it); a silent
// abort is swallowed. Exceptions never cross the Qt event loop.
#pragma once

#include <functional>

class QWidget;

namespace ErrorDisplay {

// Runs `body`. A ModuleError or other std::exception is shown with its message, modal to
// `parent`'s window; a SilentAbort is dropped. Returns true when `body` ended normally.
bool run(QWidget *parent, const std::function<void()> &body) noexcept;

} // namespace ErrorDisplay
