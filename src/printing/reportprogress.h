// Progress of a long report run for whoever shows it (the host program's terminal line):
// pages laid out and pages written, reported on the thread that does the work.
#pragma once

#include <functional>

class ReportProgress
{
public:
    enum Stage {
        LaidOut = 1,  // `done` pages laid out; `total` 0, not known yet
        Written = 2,  // `done` of `total` pages written to the file
    };
    using Listener = std::function<void(Stage stage, int done, int total)>;

    // Replaces the listener; an empty one stops the reports.
    static void setListener(Listener listener);
    // Tells the listener, if any. The listener must not throw.
    static void report(Stage stage, int done, int total);
};
