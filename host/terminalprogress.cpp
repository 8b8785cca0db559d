// The report command's progress line.
#include "terminalprogress.h"

#include "moduleloader.h"

#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The plant's conventions for what the program itself prints.
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Redraws at most this often: a terminal that scrolls thousands of updates slows the run.
constexpr qint64 DrawIntervalMs = 100;

} // namespace

TerminalProgress::TerminalProgress(ModuleLoader &module)
    : m_module(module)
{
    m_clock.start();
    m_terminal = isatty(STDERR_FILENO);
    // Active only on a terminal, when the module provides SetProgress and accepts the callback
    // with 0.
    m_active = m_terminal && m_module.SetProgress && m_module.SetProgress(&TerminalProgress::onProgress, this) == 0;
}

TerminalProgress::~TerminalProgress()
{
    stop();
}

void TerminalProgress::stop()
{
    // Unregistered first, so the module never calls back into an object that is going away.
    if (m_active)
        m_module.SetProgress(nullptr, nullptr);
    m_active = false;
    if (m_drawn)
        std::fputs("\r\033[K", stderr);
    m_drawn = false;
}

void TerminalProgress::onProgress(int stage, int done, int total, void *self)
{
    auto *progress = static_cast<TerminalProgress *>(self);
    const bool last = total > 0 && done == total;
    // Throttled to one redraw per 100 ms. The first update is drawn because m_drawn is still
    // false, and so is the last one (done == total > 0).
    if (progress->m_drawn && !last && progress->m_sinceDraw.elapsed() < DrawIntervalMs)
        return;
    const QString count = brazil().toString(done);
    progress->draw(stage == 1 ? u"Páginas montadas: "_s + count
                              : u"Páginas gravadas: %1 de %2"_s.arg(count, brazil().toString(total)));
}

void TerminalProgress::draw(const QString &text)
{
    std::fprintf(stderr, "\r\033[K%s", text.toLocal8Bit().constData());
    std::fflush(stderr);
    m_drawn = true;
    m_sinceDraw.start();
}

void TerminalProgress::finish(int pages, const QString &file)
{
    stop();
    if (!m_terminal)
        return;
    // One decimal with a comma: 12345 ms gives "12,3".
    const QString seconds = brazil().toString(m_clock.elapsed() / 1000.0, 'f', 1);
    const QString size = brazil().formattedDataSize(QFileInfo(file).size(), 1, QLocale::DataSizeSIFormat);
    // Zero pages (a data file) gets the line without a page count.
    const QString done = pages > 0 ? u"%1 %2 em %3 s; arquivo de %4"_s.arg(brazil().toString(pages),
                                                                        pages == 1 ? u"página"_s : u"páginas"_s,
                                                                        seconds, size)
                                   : u"Concluído em %1 s; arquivo de %2"_s.arg(seconds, size);
    std::fprintf(stderr, "%s\n", done.toLocal8Bit().constData());
}
