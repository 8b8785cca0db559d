// Test fixture for the search windows: a plant database in a temporary folder, the
// module's global data module connected to it as the main connection, and helpers to
// add tables of the test's own and to answer or close modal windows from a timer.
#pragma once

#include "../plantdb/plantfixture.h"

#include "data/connection.h"
#include "data/query.h"
#include "framework/messagedialog.h"
#include "session/tglobal_library.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

struct SearchFixture
{
    PlantFixture plant;
    std::unique_ptr<TGlobal_Library> library;
    // Texts of the message boxes shown since start(), in order.
    QStringList messages;

    // Creates the plant database and makes a started global data module whose main
    // connection is open on it. Call from initTestCase().
    void start()
    {
        plant.create();
        qputenv("PREEMBARQUE_ROLE_PASSWORD", plant.rolePassword.toUtf8());
        library = std::make_unique<TGlobal_Library>();
        Global_Library = library.get();
        Connection &c = connection();
        c.setDatabase(QStringLiteral("sqlite:") + plant.path);
        c.setUserName(plant.user);
        c.setPassword(plant.password);
        c.setParam(TGlobal_Library::DefaultCompanyParam, QStringLiteral("1"));
        c.open();
        MessageDialog::setHandler([this](QWidget *, QMessageBox::Icon, const QString &text) {
            messages << text;
        });
    }

    void stop()
    {
        MessageDialog::setHandler({});
        library.reset();
        Global_Library = nullptr;
    }

    Connection &connection() { return library->DBXConnection; }

    // Runs one or more statements on the main connection (tables live in the plant file,
    // so other connections to it see them too).
    void exec(const QString &sql)
    {
        Query q(&connection());
        q.setSql(sql);
        q.execSql();
    }
};

// Calls `action` on the active modal window once it is shown (polled every 20 ms), so a
// test can drive a dialog whose exec() blocks. The window is rejected after `timeoutMs`
// whatever happens, so a failing test never hangs.
inline void whenModalShown(const std::function<void(QWidget *)> &action, int timeoutMs = 5000)
{
    auto *poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    // A poll never outlives the test (and data row) that started it: its action may
    // refer to that test's locals, and a later test's window is not its business.
    const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, action, waited, timeoutMs, test] {
        *waited += 20;
        if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != test) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            QPointer<QWidget> guard(modal);
            action(modal);
            // Whatever the action did, that window does not outlive the deadline.
            QTimer::singleShot(timeoutMs, [guard] {
                if (auto *dialog = qobject_cast<QDialog *>(guard.data()); dialog && dialog->isVisible())
                    dialog->reject();
            });
            return;
        }
        if (*waited > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}
