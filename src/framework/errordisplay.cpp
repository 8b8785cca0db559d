// The application's error display.
#include "framework/errordisplay.h"

#include "common/moduleerror.h"
#include "framework/messagedialog.h"

namespace ErrorDisplay {

bool run(QWidget *parent, const std::function<void()> &body) noexcept
{
    QString message;
    try {
        body();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (...) {
        message = errorMessage(std::current_exception());
    }
    try {
        MessageDialog::show(parent, QMessageBox::Critical, message);
    } catch (...) {
        // A failing display must not take the event loop down with it.
    }
    return false;
}

} // namespace ErrorDisplay
