// Core benchmarks: compositing, alpha from red, fast linear enlarging, undo snapshots, each
// reported as a multiple of one plain memcpy of a 6000 x 4000 24-bit raster measured in the
// same run (counter x_memcpy; the targets are 4, 2, 6 and 3). The argument is the number of
// worker threads (1, or 0 for the default).
//
//   bench_core [--benchmark_filter=...]

#include "bench/bench_util.h"

#include "document/layer_view.h"
#include "document/parallel_rows.h"
#include "document/pixel_ops.h"
#include "document/resample.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <unistd.h>
#include <vector>

using namespace borderlux;
using namespace borderlux::bench;

namespace {

// At 3 bytes a pixel, this is the 72,000,000-byte raster that the memcpy baseline copies.
constexpr int kW = 6000;
constexpr int kH = 4000;

// Set by BM_Memcpy, which is registered first so the later benchmarks can divide by it; while
// these are still 0, the ratio counters are left out.
double g_memcpySeconds = 0;
double g_memcpyCpuSeconds = 0;

void setThreads(const benchmark::State& state)
{
    SetWorkerThreadCount(int(state.range(0)));
}

void report(benchmark::State& state, double seconds, double cpuSeconds)
{
    // The iteration count is at least 1, so a run with no iterations cannot divide by zero. For
    // example, 50 iterations totalling 1.5 s give 30 ms, and against a 10 ms memcpy an x_memcpy of
    // 3.
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    const double per = seconds / n;
    state.counters["ms"] = per * 1e3;
    if (g_memcpySeconds > 0)
        state.counters["x_memcpy"] = per / g_memcpySeconds;
    // Calling-thread processor time means something only for the one-thread runs, where that
    // thread does all the work.
    if (g_memcpyCpuSeconds > 0 && state.range(0) == 1)
        state.counters["cpu_x_memcpy"] = cpuSeconds / n / g_memcpyCpuSeconds;
    SetWorkerThreadCount(0);
}

// The second field of /proc/self/statm counts resident pages, multiplied here by the page size;
// the result is 0 when the file is missing or does not parse.
int64_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGE_SIZE);
}

void BM_Memcpy(benchmark::State& state)
{
    TimeMemcpy(state, kW, kH, g_memcpySeconds, g_memcpyCpuSeconds);
    state.counters["ms"] = g_memcpySeconds * 1e3;
    state.counters["x_memcpy"] = 1;
    state.counters["cpu_x_memcpy"] = 1;
}

void BM_RenderLayersTo(benchmark::State& state)
{
    setThreads(state);
    TIELayerView view;
    MakePhoto(view.LayerAt(0).Bitmap, kW, kH, 1);
    TIELayer& frame = view.LayerAt(view.AddLayer());
    MakePhoto(frame.Bitmap, kW, kH, 2);
    // A frame's alpha: opaque border, transparent centre, a soft ramp between.
    TIEBitmap& a = frame.Bitmap.AlphaPlane();
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = a.Row(y);
        for (int x = 0; x < kW; ++x) {
            // d is the distance to the nearest edge: opaque below 300, falling one step per pixel
            // from 255 to 1 across 300..554, transparent from 555 on. For example, d = 400 gives
            // 155.
            const int d = std::min({ x, y, kW - 1 - x, kH - 1 - y });
            row[x] = uint8_t(d < 300 ? 255 : (d < 555 ? 255 - (d - 300) : 0));
        }
    }
    // Marks the plane as not fully opaque after its rows were written directly.
    a.SetFullyOpaque(false);
    TIEBitmap target;
    // One untimed render before the loop, as the other benchmarks also do with their operation.
    view.RenderLayersTo(target);
    double total = 0;
    // Processor time spans the whole loop, Now calls included, while wall time sums only each
    // timed call.
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        view.RenderLayersTo(target);
        total += Now() - t0;
    }
    report(state, total, ThreadCpu() - c0);
}

void BM_AlphaFromRed(benchmark::State& state)
{
    setThreads(state);
    TIEBitmap bmp;
    MakePhoto(bmp, kW, kH, 3);
    AlphaFromRed(bmp);
    double total = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        AlphaFromRed(bmp);
        total += Now() - t0;
    }
    report(state, total, ThreadCpu() - c0);
}

void BM_FastLinearEnlarge(benchmark::State& state)
{
    setThreads(state);
    TIEBitmap src, dst;
    MakePhoto(src, 2000, 1333, 4);
    // 2000 x 1333 enlarged to 6000 x 4000, about three times in each direction.
    ResampleTo(src, dst, kW, kH, rfFastLinear);
    double total = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        ResampleTo(src, dst, kW, kH, rfFastLinear);
        total += Now() - t0;
    }
    report(state, total, ThreadCpu() - c0);
}

void BM_LinearHalve(benchmark::State& state)
{
    setThreads(state);
    TIEBitmap src, dst;
    MakePhoto(src, kW, kH, 5);
    ResampleTo(src, dst, kW / 2, kH / 2, rfLinear);
    double total = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        ResampleTo(src, dst, kW / 2, kH / 2, rfLinear);
        total += Now() - t0;
    }
    report(state, total, ThreadCpu() - c0);
}

void BM_SaveSnapshot(benchmark::State& state)
{
    setThreads(state);
    TIELayerView view;
    // Same settings as StartUpConfigureProcessor: snapshots only when asked for, at most 10.
    view.Proc().SetAutoUndo(false);
    view.Proc().SetUndoLimit(10);
    MakePhoto(view.LayerAt(0).Bitmap, kW, kH, 6);
    const int64_t before = residentBytes();
    // Ten saves reach the limit before timing, so the timed saves run at the limit. The memory
    // grown over these ten, divided by one raster's bytes, shows how many raster copies they cost,
    // about 10 if each were a full copy.
    for (int i = 0; i < 10; ++i)
        view.Proc().SaveSnapshot();
    const int64_t grown = residentBytes() - before;
    double total = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        view.Proc().SaveSnapshot();
        total += Now() - t0;
    }
    state.counters["rss_growth_10_snapshots_rasters"]
        = double(grown) / double(view.LayerAt(0).Bitmap.ByteSize());
    report(state, total, ThreadCpu() - c0);
}

void BM_RestoreSnapshot(benchmark::State& state)
{
    setThreads(state);
    TIELayerView view;
    view.Proc().SetAutoUndo(false);
    view.Proc().SetUndoLimit(10);
    MakePhoto(view.LayerAt(0).Bitmap, kW, kH, 7);
    // One snapshot, restored by index 0 in every iteration without being discarded.
    view.Proc().SaveSnapshot();
    double total = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        view.Proc().RestoreSnapshot(0);
        total += Now() - t0;
    }
    report(state, total, ThreadCpu() - c0);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RenderLayersTo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaFromRed)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLinearEnlarge)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearHalve)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
// The snapshot benchmarks run only with the default thread count, so they never report
// cpu_x_memcpy.
BENCHMARK(BM_SaveSnapshot)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreSnapshot)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
