#include "adjust/ui/command_progress.h"

namespace borderlux {

CommandProgress::CommandProgress(std::function<void(int percent)> show)
    : m_show(std::move(show))
{
    m_clock.start();
    if (m_show)
        m_show(kCommandStarts);
}

CommandProgress::~CommandProgress()
{
    if (m_show)
        m_show(kCommandEnds);
}

void CommandProgress::Progress(int percent)
{
    if (!m_show)
        return;
    const qint64 now = m_clock.elapsed();
    if (now < kProgressDelayMs)
        return;
    // The last report is always shown: a bar that stops short of the end looks like a hang.
    if (m_shown && now - m_lastShown < kProgressRepaintMs && percent < 100)
        return;
    m_shown = true;
    m_lastShown = now;
    m_show(percent);
}

} // namespace borderlux
