// Colour adjustment benchmarks: each algorithm of adjust/colour_adjust.h, adjust/equalize.h and
// adjust/fft_filter.h on a 6000 x 4000 24-bit raster, as multiples of one plain memcpy of that
// raster measured in the same run (counter x_memcpy; cpu_x_memcpy compares the calling thread's
// processor time, for the one-thread runs, the steadier measure on a shared machine). The
// argument is the number of worker threads (1, or 0 for the default). Each iteration starts
// from a fresh copy of the photo (not timed).
//
//   bench_colour [--benchmark_filter=...]

#include "bench/bench_util.h"

#include "adjust/colour_adjust.h"
#include "adjust/equalize.h"
#include "adjust/fft_filter.h"
#include "document/parallel_rows.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

using namespace borderlux;
using namespace borderlux::bench;

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

double g_memcpySeconds = 0;
double g_memcpyCpuSeconds = 0;

const TIEBitmap& photo()
{
    static TIEBitmap bmp = [] {
        TIEBitmap b;
        b.SetPreferFileStorage(false);
        MakePhoto(b, kW, kH, 1);
        return b;
    }();
    return bmp;
}

// Times `op` on a fresh copy per iteration (wall and this thread's processor time) and reports
// both as multiples of the memcpy.
void timed(benchmark::State& state, const std::function<void(TIEBitmap&)>& op)
{
    SetWorkerThreadCount(int(state.range(0)));
    TIEBitmap work;
    work.SetPreferFileStorage(false);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        work.Assign(photo());
        state.ResumeTiming();
        const double t0 = Now(), c0 = ThreadCpu();
        op(work);
        wall += Now() - t0;
        cpu += ThreadCpu() - c0;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    // Every run carries the same counters (the CSV output needs them all); the processor time
    // of the calling thread means something on one thread only, elsewhere it is 0.
    state.counters["ms"] = wall / n * 1e3;
    state.counters["x_memcpy"] = g_memcpySeconds > 0 ? wall / n / g_memcpySeconds : 0;
    state.counters["cpu_x_memcpy"]
        = g_memcpyCpuSeconds > 0 && state.range(0) == 1 ? cpu / n / g_memcpyCpuSeconds : 0;
    SetWorkerThreadCount(0);
}

void BM_Memcpy(benchmark::State& state)
{
    TimeMemcpy(state, kW, kH, g_memcpySeconds, g_memcpyCpuSeconds);
    state.counters["ms"] = g_memcpySeconds * 1e3;
    state.counters["x_memcpy"] = 1;
    state.counters["cpu_x_memcpy"] = 1;
}

// The step as the command runs it: the means of the picture, then the tables.
void BM_Contrast(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { ContrastBitmap(b, 30, 10, ChannelMeansOf(b)); });
}

void BM_Rgb(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { RgbOffsetBitmap(b, 20, -10, 5); });
}

void BM_Hsv(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { HsvShiftBitmap(b, 40, 20, 10); });
}

void BM_Hsl(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { HslShiftBitmap(b, 40, 20, 10); });
}

// The same through the 256-bit loop and through the plain loop (what processors without the
// wider loops run).
void hslLimited(benchmark::State& state, int widestBits)
{
    SetColourSimd(widestBits);
    timed(state, [](TIEBitmap& b) { HslShiftBitmap(b, 40, 20, 10); });
    SetColourSimd(512);
}

void BM_HslAvx2(benchmark::State& state)
{
    hslLimited(state, 256);
}

void BM_HslPlain(benchmark::State& state)
{
    hslLimited(state, 0);
}

void BM_Gamma(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { GammaCorrectBitmap(b, 2.0, gcAll); });
}

void BM_Sharpen4(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { SharpenBitmap(b, 10, 4); });
}

void BM_Sharpen64(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { SharpenBitmap(b, 10, 64); });
}

void BM_Equalize(benchmark::State& state)
{
    EqualizeParams p;
    p.equalize = true;
    timed(state, [&](TIEBitmap& b) { EqualizeBitmap(b, p); });
}

void BM_FftGrey(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { FftFilterBitmap(b, true, nullptr); });
}

void BM_FftColour(benchmark::State& state)
{
    timed(state, [](TIEBitmap& b) { FftFilterBitmap(b, false, nullptr); });
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Contrast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hsv)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hsl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HslAvx2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HslPlain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gamma)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen4)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen64)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Equalize)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftGrey)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FftColour)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
