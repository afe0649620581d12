#pragma once

// Batch framing on several threads: borderlux-cli --out-dir frames one photo per job, each
// photo on its own Photo document, so a photo's output is the same whatever the number of
// jobs. The photos are taken in the order given and reported in the order they finish.
//
// Interruption: SIGINT and SIGTERM (Ctrl+C) make the batch take no further photo; the photos
// in progress are finished, so every output is either whole or not there (the writer renames
// a complete temporary file over the target).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace borderlux {

/// Memory set aside for one job when choosing the default number of jobs: a 24 MP photo with
/// a frame layer, its render and the encoder's buffers fit in it with room to spare.
inline constexpr int64_t kBatchJobMemory = int64_t(512) << 20;

/// The memory the system can still give without swapping (MemAvailable of /proc/meminfo),
/// or the free physical memory where that is not known; 0 when nothing is known.
int64_t AvailableMemory();

/// Jobs for `photos` photos when --jobs is not given: one per core, fewer when `available`
/// bytes do not hold that many jobs of kBatchJobMemory (0 = unknown: not limited), never more
/// than there are photos, at least 1.
int DefaultBatchJobs(size_t photos, int cores, int64_t available);

struct BatchCounts {
    size_t done = 0;
    size_t failed = 0;
    /// Photos not started because the batch was interrupted.
    size_t skipped = 0;
    bool interrupted = false;
};

/// Runs work(k) for k = 0 .. count - 1 on `jobs` threads (the calling thread is one of them).
/// work returns an empty string on success, else the reason of the failure; it must catch
/// its own exceptions but std::bad_alloc, which counts as the failure "out of memory".
/// finished(k, reason) is called once per photo as it finishes, one call at a time.
/// A photo that ran out of memory while other jobs ran is tried again alone after the others,
/// before finished is called for it. Once `stop` is set no further photo is started.
BatchCounts RunBatchJobs(size_t count, int jobs, const std::function<std::string(size_t k)>& work,
    const std::function<void(size_t k, const std::string& reason)>& finished,
    const std::atomic<bool>& stop);

/// While it lives, SIGINT and SIGTERM set Interrupted() instead of ending the process, and
/// the first of them prints `notice` on stderr. The former handlers come back at the end.
class BatchInterruptGuard {
public:
    explicit BatchInterruptGuard(const char* notice);
    ~BatchInterruptGuard();
    BatchInterruptGuard(const BatchInterruptGuard&) = delete;
    BatchInterruptGuard& operator=(const BatchInterruptGuard&) = delete;

    static const std::atomic<bool>& Interrupted();
};

} // namespace borderlux
