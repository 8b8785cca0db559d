// The report form's show routine.
#include "module/exibir.h"

#include "framework/messagedialog.h"
#include "session/sessionqueries.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Three hours in milliseconds: 3 × 60 × 60 × 1000 = 10,800,000.
constexpr qint64 MaxClockSkewMs = 3 * 60 * 60 * 1000;

// Ends a local event loop when the watched window is hidden.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget *window, QEventLoop *loop) : m_loop(loop) { window->installEventFilter(this); }

protected:
    // Returning false lets the hide event still reach the window, while the loop is told to quit.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

} // namespace

ExibirHooks &ExibirHooks::current()
{
    static ExibirHooks hooks{
        [] { return ::serverClock(); },
        [] { return QDateTime::currentDateTime(); },
    };
    return hooks;
}

// The gap counts in either direction: with the server at 12:00, a local 14:59 agrees and 15:01
// does not.
bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    return qAbs(local.msecsTo(server)) <= MaxClockSkewMs;
}

void showModal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    // The guard catches a form that show() already hid or destroyed; quit before exec has no
    // effect, so exec would wait forever.
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    HideWatcher watcher(form, &loop);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
}

void Exibir(QWidget *form, bool aModal)
{
    QPointer<QWidget> guard(form);
    QDateTime server;
    // When the server clock cannot be read, the form is freed in both modes before the error goes
    // up.
    try {
        server = ExibirHooks::current().serverClock();
    } catch (...) {
        delete guard.data();
        throw;
    }
    const QDateTime local = ExibirHooks::current().localClock();
    if (!aModal) {
        form->show();
        return;
    }
    // From here the form is freed on every exit: after the warning, after the modal show, or when
    // either throws.
    const auto release = qScopeGuard([&guard] { delete guard.data(); });
    if (!clocksAgree(server, local)) {
        MessageDialog::show(nullptr, QMessageBox::Warning, ClockMismatchWarning);
        return;
    }
    showModal(form);
}
