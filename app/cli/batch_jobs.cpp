/*
 * Chooses how many photo jobs to run and runs them on threads, and turns SIGINT and SIGTERM into a
 * flag. RunBatchJobs hands out indexes from a shared counter under one mutex, which also
 * serialises the finished callbacks and the counts. When jobs > 1, photos that fail with out of
 * memory are set aside and retried one at a time, in index order, on the calling thread after
 * every thread has joined. The interrupt handler only sets an atomic and writes the notice once;
 * the caller passes that flag to RunBatchJobs as stop.
 */
#include "app/cli/batch_jobs.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace borderlux {

int64_t AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    int64_t value = 0;
    std::string unit;
    // Values in /proc/meminfo are in kB, hence the * 1024.
    while (meminfo >> key >> value >> unit) {
        if (key == "MemAvailable:")
            return value * 1024;
    }
    // Used when the file is absent or lacks MemAvailable: free physical pages times the page size,
    // else 0.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
}

int DefaultBatchJobs(size_t photos, int cores, int64_t available)
{
    // Example: 8 cores, 3 GiB available and 20 photos give 3 GiB / 512 MiB = 6 jobs; with 2
    // photos, 2 jobs.
    int64_t jobs = std::max(cores, 1);
    if (available > 0)
        jobs = std::min(jobs, available / kBatchJobMemory);
    jobs = std::min<int64_t>(jobs, int64_t(photos));
    return int(std::max<int64_t>(jobs, 1));
}

namespace {

bool outOfMemory(const std::string& reason)
{
    // Matches the reason attempt() gives for std::bad_alloc, and any reason from work that ends
    // the same way.
    return reason.ends_with("out of memory");
}

} // namespace

BatchCounts RunBatchJobs(size_t count, int jobs, const std::function<std::string(size_t k)>& work,
    const std::function<void(size_t k, const std::string& reason)>& finished,
    const std::atomic<bool>& stop)
{
    BatchCounts counts;
    std::mutex lock;
    size_t next = 0;
    std::vector<size_t> retry;
    // Clamped to 1..max(count, 1): zero or negative jobs become 1, and there are never more jobs
    // than photos.
    jobs = int(std::clamp<size_t>(size_t(std::max(jobs, 1)), 1, std::max<size_t>(count, 1)));

    auto attempt = [&](size_t k) -> std::string {
        try {
            return work(k);
        } catch (const std::bad_alloc&) {
            return "out of memory";
        }
    };
    auto report = [&](size_t k, const std::string& reason) {
        if (reason.empty())
            ++counts.done;
        else
            ++counts.failed;
        finished(k, reason);
    };
    auto worker = [&] {
        for (;;) {
            size_t k = 0;
            {
                const std::lock_guard guard(lock);
                // stop is checked under the lock, so no index is taken after it is set; every
                // index that is taken is run.
                if (stop.load() || next >= count)
                    return;
                k = next++;
            }
            const std::string reason = attempt(k);
            const std::lock_guard guard(lock);
            // Several large photos at once may not fit where one does: it gets another try
            // when it has the machine to itself.
            if (jobs > 1 && outOfMemory(reason))
                retry.push_back(k);
            else
                report(k, reason);
        }
    };

    std::vector<std::thread> threads;
    // t starts at 1 because the calling thread is the last job and runs worker() itself.
    for (int t = 1; t < jobs; ++t) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            break; // no more threads: the ones there are take all photos
        }
    }
    worker();
    for (std::thread& t : threads)
        t.join();

    // Retries run in photo order, one after another, once the threads have joined.
    std::sort(retry.begin(), retry.end());
    for (size_t k : retry) {
        if (stop.load())
            break;
        report(k, attempt(k));
    }
    // Counts photos never reported: those not taken after stop and retries left undone because of
    // stop.
    counts.skipped = count - counts.done - counts.failed;
    counts.interrupted = stop.load();
    return counts;
}

namespace {

std::atomic<bool> g_interrupted { false };
const char* g_notice = "";
struct sigaction g_previousInt { };
struct sigaction g_previousTerm { };

// The exchange lets only the first signal write the notice; later signals find the flag already
// set.
void onInterrupt(int)
{
    // Only async-signal-safe calls here: an atomic flag and write().
    if (!g_interrupted.exchange(true))
        (void)!::write(STDERR_FILENO, g_notice, std::strlen(g_notice));
}

} // namespace

BatchInterruptGuard::BatchInterruptGuard(const char* notice)
{
    g_notice = notice;
    // Reset so that a flag left by an earlier guard does not stop a new batch at once.
    g_interrupted = false;
    struct sigaction action { };
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // The former handlers are kept in globals so the destructor can restore them.
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

BatchInterruptGuard::~BatchInterruptGuard()
{
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

const std::atomic<bool>& BatchInterruptGuard::Interrupted()
{
    return g_interrupted;
}

} // namespace borderlux
