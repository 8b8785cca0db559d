// The host program's rule for ending a non-modal session: the event loop ends when the
// last visible window closes, also when that window hangs under a hidden main window.
#include "lastwindowwatcher.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

class TestLastWindowWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closingTheLastWindowUnderAHiddenMainWindowEndsTheLoop()
    {
        QWidget hiddenMain;
        auto *form = new QWidget(&hiddenMain, Qt::Window);
        auto *second = new QWidget(&hiddenMain, Qt::Window);
        form->show();
        second->show();
        LastWindowWatcher watcher;
        bool lastClosed = false;
        QTimer::singleShot(50, second, &QWidget::close);
        // With one window still open the loop goes on, so this timer still fires.
        QTimer::singleShot(300, form, [form, &lastClosed] {
            lastClosed = true;
            form->close();
        });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
        const int result = QCoreApplication::exec();
        QVERIFY2(lastClosed, "the loop ended while a window was still open");
        QCOMPARE(result, 0);
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(TestLastWindowWatcher)
#include "tst_lastwindowwatcher.moc"
