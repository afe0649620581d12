// The working-bitmap operations (Lightness, Mosaic, Tile, Twist) and the prepare-for-effect
// step that comes before them, on a 6000 x 4000 photo-like raster, each as a multiple of one
// memcpy of that raster measured in the same run: by wall time (x_memcpy) and by the thread's
// CPU time (cpu_x_memcpy, which a machine busy with other work disturbs less). All run on one
// thread.
//
// Twist also runs its straightforward per-pixel implementation (the reference its fast path
// equals bit for bit) on a 3000 x 2000 raster at the window's opening amount (K = 161); the
// fast path's Arg is its number of worker threads (1, or 0 for the default).
//
//   bench_working_bitmap [--benchmark_filter=...]

#include "bench/bench_util.h"

#include "adjust/lightness.h"
#include "app/photo/photo_document.h"
#include "document/parallel_rows.h"
#include "effects/mosaic.h"
#include "effects/tile.h"
#include "effects/twist.h"

#include <benchmark/benchmark.h>
#include <functional>

using namespace borderlux;
using namespace borderlux::bench;

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

double g_memcpySeconds = 0;
double g_memcpyCpuSeconds = 0;

// Times `step` per iteration (wall and CPU) and reports both against the memcpy.
void timed(benchmark::State& state, const std::function<void()>& step)
{
    double wall = 0;
    const double c0 = ThreadCpu();
    for (auto _ : state) {
        const double t0 = Now();
        step();
        benchmark::ClobberMemory();
        wall += Now() - t0;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    const double cpu = (ThreadCpu() - c0) / n;
    state.counters["ms"] = wall / n * 1e3;
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["x_memcpy"] = g_memcpySeconds > 0 ? wall / n / g_memcpySeconds : 0;
    state.counters["cpu_x_memcpy"] = g_memcpyCpuSeconds > 0 ? cpu / g_memcpyCpuSeconds : 0;
}

void BM_Memcpy(benchmark::State& state)
{
    TimeMemcpy(state, kW, kH, g_memcpySeconds, g_memcpyCpuSeconds);
    state.counters["ms"] = g_memcpySeconds * 1e3;
    state.counters["cpu_ms"] = g_memcpyCpuSeconds * 1e3;
    state.counters["x_memcpy"] = 1;
    state.counters["cpu_x_memcpy"] = 1;
}

void BM_PrepareForEffect(benchmark::State& state)
{
    SetWorkerThreadCount(1);
    PhotoDocument doc;
    doc.StartUpConfigureProcessor();
    MakePhoto(doc.View().LayerAt(0).Bitmap, kW, kH, 5);
    timed(state, [&] { doc.PrepareForEffect(); });
    SetWorkerThreadCount(0);
}

void BM_Lighten(benchmark::State& state)
{
    TIEBitmap bmp;
    MakePhoto(bmp, kW, kH, 5);
    timed(state, [&] { LightenBitmap(bmp, 10); });
}

void BM_Darken(benchmark::State& state)
{
    TIEBitmap bmp;
    MakePhoto(bmp, kW, kH, 5);
    timed(state, [&] { DarkenBitmap(bmp, 10); });
}

void BM_Mosaic(benchmark::State& state)
{
    TIEBitmap bmp;
    MakePhoto(bmp, kW, kH, 5);
    timed(state, [&] { MosaicBitmap(bmp, int(state.range(0))); });
}

void BM_Tile(benchmark::State& state)
{
    TIEBitmap bmp;
    MakePhoto(bmp, kW, kH, 5);
    timed(state, [&] { TileBitmap(bmp, bmp, int(state.range(0))); });
}

void BM_TwistStraight(benchmark::State& state)
{
    TIEBitmap src, dst;
    MakePhoto(src, kW / 2, kH / 2, 5);
    timed(state, [&] { TwistBitmapStraight(src, dst, 161); });
}

void BM_TwistFast(benchmark::State& state)
{
    SetWorkerThreadCount(int(state.range(0)));
    TIEBitmap src, dst;
    MakePhoto(src, kW / 2, kH / 2, 5);
    timed(state, [&] { TwistBitmap(src, dst, 161); });
    SetWorkerThreadCount(0);
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PrepareForEffect)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_Lighten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Darken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mosaic)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tile)->Arg(2)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwistStraight)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TwistFast)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
