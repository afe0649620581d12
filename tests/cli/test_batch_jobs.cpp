// The batch runner of borderlux-cli --out-dir: how many jobs it chooses, every photo reported
// once and one report at a time, a photo that ran out of memory beside others tried again
// alone, and an interruption that starts nothing more.

#include "app/cli/batch_jobs.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

using namespace borderlux;

namespace {

constexpr int64_t MiB = int64_t(1) << 20;

TEST(BatchJobs, DefaultJobsFollowCoresPhotosAndMemory)
{
    struct Case {
        size_t photos;
        int cores;
        int64_t available;
        int jobs;
    } cases[] = {
        { 40, 2, 24 * 1024 * MiB, 2 }, // one per core
        { 1, 8, 24 * 1024 * MiB, 1 }, // never more than photos
        { 40, 8, 1536 * MiB, 3 }, // 1.5 GiB holds three jobs of 512 MiB
        { 40, 8, 100 * MiB, 1 }, // short of memory: still one
        { 40, 4, 0, 4 }, // memory unknown: by the cores
        { 0, 4, 0, 1 },
        { 40, 0, 0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultBatchJobs(c.photos, c.cores, c.available), c.jobs)
            << c.photos << " photos, " << c.cores << " cores, " << c.available / MiB << " MiB";
}

TEST(BatchJobs, EveryPhotoIsReportedOnceOneReportAtATime)
{
    constexpr size_t n = 20;
    std::atomic<int> running { 0 };
    std::atomic<int> mostRunning { 0 };
    std::atomic<bool> inReport { false };
    bool overlapped = false;
    std::vector<int> reports(n, 0);
    const std::atomic<bool> stop { false };
    const BatchCounts counts = RunBatchJobs(
        n, 4,
        [&](size_t k) -> std::string {
            const int now = ++running;
            int seen = mostRunning.load();
            while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) { }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --running;
            return k % 7 == 3 ? "broken" : "";
        },
        [&](size_t k, const std::string&) {
            overlapped = overlapped || inReport.exchange(true);
            ++reports[k];
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            inReport = false;
        },
        stop);
    EXPECT_EQ(counts.done, 17u);
    EXPECT_EQ(counts.failed, 3u); // photos 3, 10 and 17
    EXPECT_EQ(counts.skipped, 0u);
    EXPECT_FALSE(counts.interrupted);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(reports, std::vector<int>(n, 1));
    EXPECT_GT(mostRunning.load(), 1);
    EXPECT_LE(mostRunning.load(), 4);
}

// Photo 2 fits in memory only when the other photos are done.
TEST(BatchJobs, OutOfMemoryBesideOthersIsTriedAgainAlone)
{
    for (int jobs : { 3, 1 }) {
        std::atomic<int> othersDone { 0 };
        std::mutex lock;
        std::vector<std::pair<size_t, std::string>> reports;
        const std::atomic<bool> stop { false };
        const BatchCounts counts = RunBatchJobs(
            6, jobs,
            [&](size_t k) -> std::string {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (k != 2) {
                    ++othersDone;
                    return {};
                }
                if (jobs == 1 || othersDone.load() < 5)
                    throw std::bad_alloc();
                return {};
            },
            [&](size_t k, const std::string& reason) {
                const std::lock_guard guard(lock);
                reports.emplace_back(k, reason);
            },
            stop);
        ASSERT_EQ(reports.size(), 6u) << jobs << " jobs";
        if (jobs == 3) {
            EXPECT_EQ(counts.done, 6u);
            EXPECT_EQ(reports.back(), std::make_pair(size_t(2), std::string()));
        } else {
            // Alone already: the shortage is the photo's own, and reported.
            EXPECT_EQ(counts.failed, 1u);
            EXPECT_EQ(reports[2], std::make_pair(size_t(2), std::string("out of memory")));
        }
    }
}

TEST(BatchJobs, AnInterruptionStartsNoFurtherPhoto)
{
    std::atomic<bool> stop { false };
    std::vector<size_t> started;
    const BatchCounts counts = RunBatchJobs(
        10, 1,
        [&](size_t k) -> std::string {
            started.push_back(k);
            return {};
        },
        [&](size_t k, const std::string&) {
            if (k == 1)
                stop = true;
        },
        stop);
    EXPECT_EQ(started, (std::vector<size_t> { 0, 1 }));
    EXPECT_EQ(counts.done, 2u);
    EXPECT_EQ(counts.skipped, 8u);
    EXPECT_TRUE(counts.interrupted);
}

} // namespace
