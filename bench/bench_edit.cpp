// Edit benchmarks: the quarter turn and Rotate by 30 degrees of a 6000 x 4000 24-bit raster,
// as multiples of one plain memcpy of that raster measured in the same run (counter x_memcpy;
// cpu_x_memcpy compares the calling thread's processor time, for the one-thread runs). The
// argument is the number of worker threads (1, or 0 for the default).
//
// A quarter turn writes a new raster, whose memory the system hands over page by page on first
// touch; BM_MemcpyFresh shows what that costs alone (a memcpy into newly allocated memory), and
// BM_TransposeInto the turn's own work, into a raster that was written before.
//
//   bench_edit [--benchmark_filter=...]

#include "bench/bench_util.h"

#include "adjust/rotate.h"
#include "document/layer_view.h"
#include "document/parallel_rows.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace borderlux;
using namespace borderlux::bench;

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

double g_memcpySeconds = 0;
double g_memcpyCpuSeconds = 0;

void makePhoto(TIEBitmap& bmp)
{
    bmp.SetPreferFileStorage(false);
    MakePhoto(bmp, kW, kH, 1);
}

// Times `body` per iteration (wall and this thread's processor time) and reports both as
// multiples of the memcpy.
template <class Body> void timed(benchmark::State& state, Body body)
{
    SetWorkerThreadCount(int(state.range(0)));
    double wall = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        body();
        wall += Now() - t0;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms"] = wall / n * 1e3;
    if (g_memcpySeconds > 0)
        state.counters["x_memcpy"] = wall / n / g_memcpySeconds;
    if (g_memcpyCpuSeconds > 0 && state.range(0) == 1)
        state.counters["cpu_x_memcpy"] = (ThreadCpu() - c0) / n / g_memcpyCpuSeconds;
    SetWorkerThreadCount(0);
}

void BM_Memcpy(benchmark::State& state)
{
    TimeMemcpy(state, kW, kH, g_memcpySeconds, g_memcpyCpuSeconds);
    state.counters["ms"] = g_memcpySeconds * 1e3;
}

void BM_MemcpyFresh(benchmark::State& state)
{
    const size_t bytes = size_t(kW) * kH * 3;
    std::vector<uint8_t> a(bytes, 1);
    timed(state, [&] {
        auto* b = static_cast<uint8_t*>(std::malloc(bytes));
        std::memcpy(b, a.data(), bytes);
        benchmark::DoNotOptimize(b);
        std::free(b);
    });
}

void BM_TransposeInto(benchmark::State& state)
{
    TIEBitmap photo, turned;
    makePhoto(photo);
    turned.SetPreferFileStorage(false);
    turned.Allocate(kH, kW, ie24RGB);
    std::memset(turned.Row(0), 0, size_t(turned.ByteSize()));
    timed(state, [&] { TransposeInto(photo, turned, true); });
}

void BM_TurnQuarter(benchmark::State& state)
{
    TIEBitmap photo;
    makePhoto(photo);
    timed(state, [&] { TurnQuarter(photo, true); });
}

void BM_Rotate30(benchmark::State& state)
{
    TIEBitmap photo, work;
    makePhoto(photo);
    timed(state, [&] {
        state.PauseTiming();
        work.Assign(photo);
        state.ResumeTiming();
        Rotate(work, 30, 0x00FFFFFF);
    });
}

// The Rotate command's step: the layer gets its alpha plane, and both planes turn.
void BM_RotateCommand30(benchmark::State& state)
{
    TIEBitmap photo;
    makePhoto(photo);
    TIELayerView view;
    view.Proc().SetAutoUndo(false);
    timed(state, [&] {
        state.PauseTiming();
        view.LayerAt(0).Bitmap.Assign(photo);
        state.ResumeTiming();
        RotateCurrentLayer(view, 30, false, false);
    });
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_MemcpyFresh)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeInto)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnQuarter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateCommand30)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
