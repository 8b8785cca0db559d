// A window command that fails before its window opens also says so in a message box when
// a display exists: a person who started it from a desktop menu sees no terminal.
#include "failurebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestFailureBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayAvailable_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("available");
        QTest::addRow("X11 session") << u":0"_s << QString() << QString() << true;
        QTest::addRow("Wayland session") << QString() << u"wayland-0"_s << QString() << true;
        QTest::addRow("no display (cron, ssh)") << QString() << QString() << QString() << false;
        QTest::addRow("offscreen on a desktop") << u":0"_s << QString() << u"offscreen"_s << false;
        QTest::addRow("xcb chosen") << u":0"_s << QString() << u"xcb"_s << true;
        QTest::addRow("xcb chosen, no X") << QString() << u"wayland-0"_s << u"xcb"_s << false;
        QTest::addRow("wayland chosen") << QString() << u"wayland-0"_s << u"wayland"_s << true;
    }

    void displayAvailable()
    {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QProcessEnvironment env;
        for (const auto &[name, value] : {std::pair{u"DISPLAY"_s, display}, std::pair{u"WAYLAND_DISPLAY"_s, wayland},
                                          std::pair{u"QT_QPA_PLATFORM"_s, platform}})
            if (!value.isEmpty())
                env.insert(name, value);
        QTEST(FailureBox::displayAvailable(env), "available");
    }

    // The box shows the message a clerk reads on the terminal and closes with Enter.
    void boxShowsTheMessageAndClosesWithEnter()
    {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(100, qApp, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // A second timer ends a box that Enter did not close, so the test cannot hang.
        QTimer::singleShot(5000, qApp, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        FailureBox::showBox(u"senha incorreta para o usuário ANA (ORA-01017)"_s);
        QCOMPARE(text, u"senha incorreta para o usuário ANA (ORA-01017)"_s);
        QCOMPARE(icon, QMessageBox::Critical);
    }
};

QTEST_MAIN(TestFailureBox)
#include "tst_failurebox.moc"
