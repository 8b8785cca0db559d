// The progress of a long report run started from a window: a window-modal dialog with the
// pages laid out and written and a "Cancelar" button that stops the run at its next page.
// It shows only when a stage lasts more than about a second, so short runs show nothing.
#pragma once

#include "reportengine/reportprogress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <functional>

class QWidget;

class RunProgressDialog
{
public:
    // The dialog is window-modal over `parent`'s window.
    explicit RunProgressDialog(QWidget *parent);
    ~RunProgressDialog();
    RunProgressDialog(const RunProgressDialog &) = delete;
    RunProgressDialog &operator=(const RunProgressDialog &) = delete;

    // Runs `work` (a layout, a print, a PDF) watched by this dialog. False when the person
    // cancelled it (the work threw ReportProgress::Cancelled); other failures propagate.
    bool run(const std::function<void()> &work);

    // The dialog while it shows; null before a stage lasted long enough, and after.
    QProgressDialog *dialog() const { return m_dialog; }
    // The last run showed the dialog at some point.
    bool wasShown() const { return m_shown; }

    // How long a stage runs before the dialog shows, in milliseconds.
    static constexpr int ShowAfterMs = 1000;
    // Tests: another delay (0 shows the dialog at the first page); negative restores it.
    static void setShowAfterForTesting(int ms);

private:
    void progress(ReportProgress::Stage stage, int done, int total);
    void showDialog();
    void discardDialog();

    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_stageClock;
    bool m_cancelled = false;
    bool m_shown = false;
};
