// What the module offers a host that shows its own report form (a served page): the state
// behind PreEmbarqueCancelRun, which the progress function's wrapper consults.
#pragma once

#include <thread>

// Marks a call of the host's progress function for as long as it lasts, so that
// PreEmbarqueCancelRun knows it is called from inside one, on the run's thread.
class ProgressCall
{
public:
    ProgressCall();
    ~ProgressCall();
    ProgressCall(const ProgressCall &) = delete;
    ProgressCall &operator=(const ProgressCall &) = delete;

    // Throws ReportProgress::Cancelled when the host asked, during this call, to stop the run.
    void stopIfCancelled() const;

    // True on `thread` while it is inside the host's progress function.
    static bool active(std::thread::id thread);
    // Asks the run to stop once the host's function returns.
    static void requestCancel();

private:
    ProgressCall *m_outer;
    std::thread::id m_thread;
    bool m_cancel = false;
};
