// Progress of a long report run on standard error when it is a terminal: one line
// rewritten in place (pages laid out, pages written), then a closing line with the pages,
// the seconds and the file's size. Nothing at all when standard error is not a terminal.
#pragma once

#include <QElapsedTimer>
#include <QString>

class ModuleLoader;

class TerminalProgress
{
public:
    // Starts the clock and, on a terminal, asks `module` for its progress.
    explicit TerminalProgress(ModuleLoader &module);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    // Stops the module's calls; call it before LibExit.
    void stop();
    // The closing line for `pages` pages (0: a data file) written to `file`.
    void finish(int pages, const QString &file);

private:
    static void onProgress(int stage, int done, int total, void *self);
    void draw(const QString &text);

    ModuleLoader &m_module;
    bool m_terminal = false;
    bool m_active = false;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceDraw;
};
