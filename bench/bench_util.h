#pragma once

// Pieces shared by the micro-benchmarks: clocks and a photo-like raster.

#include "document/ie_bitmap.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace borderlux::bench {

/// CPU time of the calling thread in seconds: on a machine shared with other work, the
/// single-threaded runs are compared by it as well as by wall time.
inline double ThreadCpu()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

/// Wall time in seconds.
inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// A photo-like raster: smooth gradients with some noise, so nothing is trivially constant.
inline void MakePhoto(TIEBitmap& bmp, int w, int h, uint32_t seed)
{
    bmp.Allocate(w, h, ie24RGB);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bmp.Row(y);
        for (int x = 0; x < w; ++x) {
            const int n = int(rng() & 15);
            row[3 * x] = uint8_t((x * 255 / w + n) & 255);
            row[3 * x + 1] = uint8_t((y * 255 / h + n) & 255);
            row[3 * x + 2] = uint8_t(((x + y) * 127 / (w + h) + 60 + n) & 255);
        }
    }
}

/// Runs the memcpy of a w x h 24-bit raster that the other runs are measured against; returns
/// the wall and the thread's CPU seconds per iteration.
inline void TimeMemcpy(benchmark::State& state, int w, int h, double& wall, double& cpu)
{
    const size_t bytes = size_t(RowLengthFor(w, ie24RGB)) * size_t(h);
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    double total = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
        total += Now() - t0;
    }
    const double n = double(state.iterations() > 0 ? state.iterations() : 1);
    cpu = (ThreadCpu() - c0) / n;
    wall = total / n;
}

} // namespace borderlux::bench
