#pragma once

// What the user sees while a command works on the photo: the busy cursor at once and, once the
// command has run for kProgressDelayMs, a progress display fed from the operation's reports
// (document/progress.h).
//
// Nothing here processes events. The display is repainted directly from the reports, so no
// input is handled while the command runs and no other command can start in its middle.

#include "document/progress.h"
#include "platform/ui/busy_cursor.h"

#include <QElapsedTimer>

#include <functional>

namespace borderlux {

/// How long a command runs before its progress is shown.
inline constexpr int kProgressDelayMs = 500;
/// The least time between two repaints of the display, so that showing progress costs the
/// command next to nothing however often it reports.
inline constexpr int kProgressRepaintMs = 100;

/// What the display function is told besides a percentage.
inline constexpr int kCommandStarts = -2; ///< before the command changes anything
inline constexpr int kCommandEnds = -1; ///< the command is over: take the display away

/// Lives for the length of a command. show(kCommandStarts) comes first, then show(percent)
/// (0..100) to show the display or move it on, and show(kCommandEnds) last. A null `show`
/// gives the busy cursor only.
class CommandProgress final : public ProgressListener {
public:
    explicit CommandProgress(std::function<void(int percent)> show);
    ~CommandProgress();
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    void Progress(int percent) override;

private:
    BusyCursor m_cursor;
    std::function<void(int)> m_show;
    QElapsedTimer m_clock;
    qint64 m_lastShown = -1;
    bool m_shown = false;
    ProgressScope m_scope { *this };
};

} // namespace borderlux
