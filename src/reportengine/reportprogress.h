// Progress of a long report run for whoever shows it (the host program's terminal line, a
// window's progress dialog): pages laid out and pages written, reported on the thread that
// does the work, and a window's request to stop the run at its next page.
#pragma once

#include "common/moduleerror.h"

#include <functional>

class ReportProgress
{
public:
    enum Stage {
        LaidOut = 1,  // `done` pages laid out; `total` 0 until the last page, which carries the count
        Written = 2,  // `done` of `total` pages written to the file
        Printed = 3,  // `done` of `total` pages painted into a print job (windows only)
    };
    using Listener = std::function<void(Stage stage, int done, int total)>;

    // A run stopped at a person's request: no error, and nothing half made is kept. A
    // silent abort, so a window's error display shows nothing.
    class Cancelled : public SilentAbort
    {
    public:
        const char *what() const noexcept override { return "execução do relatório cancelada"; }
    };

    // The process-wide listener (the C interface's); it hears of layout and file writing
    // only. Replaces the earlier one; an empty one stops the reports.
    static void setListener(Listener listener);

    // A window's watch over the runs it starts, for its lifetime: it hears every report
    // and is asked after each one whether to stop. Watches nest; the newest one is asked.
    class Watch
    {
    public:
        Watch(Listener listener, std::function<bool()> cancelRequested);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        friend class ReportProgress;
        Listener m_listener;
        std::function<bool()> m_cancelRequested;
        Watch *m_previous;
    };

    // Tells the listeners, then throws Cancelled when the watch asks to stop. Call it
    // between pages, where the work can be abandoned. The listeners must not throw.
    static void report(Stage stage, int done, int total);
};
