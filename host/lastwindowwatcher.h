// Ends the event loop once no window of the program is visible any more. Qt's own rule
// counts only windows without a parent window, and the module's windows all hang under
// its hidden main window, so closing the last of them would leave a process without one.
#pragma once

#include <QObject>

class LastWindowWatcher : public QObject
{
    Q_OBJECT

public:
    // Watches every window of the application; quits its event loop when the last
    // visible one closes or hides.
    explicit LastWindowWatcher(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkWindows();

    bool m_checkQueued = false;
};
