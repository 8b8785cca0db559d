// Quits the event loop when the program has no visible window left.
#include "lastwindowwatcher.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

LastWindowWatcher::LastWindowWatcher(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool LastWindowWatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Hide || type == QEvent::Close) && !m_checkQueued && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow()) {
        // Decide once the close has finished: another window may be opening in its place.
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &LastWindowWatcher::checkWindows, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void LastWindowWatcher::checkWindows()
{
    m_checkQueued = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w->isVisible() && !w->isHidden() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            return;
    }
    QCoreApplication::quit();
}
