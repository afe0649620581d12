#pragma once

// Progress of long operations. An algorithm reports how far it is once per band of rows
// (ReportProgress); whoever runs it may listen on the calling thread for the length of a scope
// (ProgressScope): the window shows a progress bar, borderlux-cli's batches a line. Nobody
// listening costs one thread-local test per report.
//
// Reports come from the thread that runs the operation; rows split over worker threads report
// from the calling thread only. A listener must not run other commands (no user input is
// processed while it repaints).

#include <cstdint>

namespace borderlux {

class ProgressListener {
public:
    /// percent: 0..100, each value at most once per scope, rising.
    virtual void Progress(int percent) = 0;

protected:
    ~ProgressListener() = default;
};

/// Listens on this thread for the scope's length (scopes nest: the inner one wins).
class ProgressScope {
public:
    explicit ProgressScope(ProgressListener& listener);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ProgressListener* m_previousListener;
    int m_previousPercent;
};

/// `done` of `total` units (rows) are finished. Call it per band of rows, not per pixel.
void ReportProgress(int64_t done, int64_t total);

} // namespace borderlux
