/*
 * Keeps, per thread, the innermost scope's listener and its last percent, restored when the scope
 * ends, so each percent reaches that listener at most once and rising.
 */
#include "document/progress.h"

namespace borderlux {

namespace {

thread_local ProgressListener* t_listener = nullptr;
thread_local int t_lastPercent = -1;

} // namespace

ProgressScope::ProgressScope(ProgressListener& listener)
    : m_previousListener(t_listener)
    , m_previousPercent(t_lastPercent)
{
    t_listener = &listener;
    t_lastPercent = -1;
}

ProgressScope::~ProgressScope()
{
    t_listener = m_previousListener;
    t_lastPercent = m_previousPercent;
}

void ReportProgress(int64_t done, int64_t total)
{
    if (!t_listener || total <= 0)
        return;
    // 50 of 200 rows gives 25; done past total clamps at 100.
    const int percent = done <= 0 ? 0 : done >= total ? 100 : int(done * 100 / total);
    if (percent <= t_lastPercent)
        return;
    t_lastPercent = percent;
    t_listener->Progress(percent);
}

} // namespace borderlux
