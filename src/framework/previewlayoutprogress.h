// The preview's strip for a long layout: while pages are still being laid out after the
// first one shows, and this lasts more than about a second, the pages made so far, a busy
// bar and "Cancelar". A strip, not a dialog: the first pages stay in sight and at hand.
#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class ProgressiveLayout;
class TppViewer;

class PreviewLayoutProgress : public QFrame
{
    Q_OBJECT

public:
    PreviewLayoutProgress(TppViewer *viewer, QWidget *parent);

    // Follows the layout just begun for the viewer; the strip shows if it is still going
    // after ShowAfterMs and hides when it ends, fails or is stopped.
    void follow(ProgressiveLayout *layout);
    // Hides the strip and forgets the layout.
    void stop();

    QLabel *label() const { return m_label; }
    QPushButton *cancelButton() const { return m_cancel; }

    static constexpr int ShowAfterMs = 1000;
    // Tests: another delay in milliseconds; negative restores it.
    static void setShowAfterForTesting(int ms);

Q_SIGNALS:
    // The person asked to stop the layout.
    void cancelRequested();

private:
    void showCount();

    TppViewer *m_viewer;
    QPointer<ProgressiveLayout> m_layout;
    QTimer *m_timer;
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};
