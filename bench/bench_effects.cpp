// Effect benchmarks: each effect's algorithm alone on a 6000 x 4000 photo (what the processing
// frame runs, without the prepare step's undo snapshot), reported as a multiple of one plain
// memcpy of the raster measured in the same run (counter x_memcpy). The argument is the number
// of worker threads (1, or 0 for the default). The photo is BORDERLUX_BENCH_PHOTO when set (the
// benchmark scripts pass their photo-like JPEG), else a synthetic one.
//
//   bench_effects [--benchmark_filter=...]

#include "bench/bench_util.h"

#include "document/parallel_rows.h"
#include "effects/blur.h"
#include "effects/edge_detect.h"
#include "effects/gray.h"
#include "effects/lens.h"
#include "effects/wave.h"
#include "platform/image_io/image_io.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>

using namespace borderlux;

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

double g_memcpySeconds = 0;

const TIEBitmap& photo()
{
    static const TIEBitmap* bmp = [] {
        auto* b = new TIEBitmap;
        b->SetPreferFileStorage(false);
        if (const char* path = std::getenv("BORDERLUX_BENCH_PHOTO"))
            ReadImage(path, *b);
        if (b->IsEmpty() || b->PixelFormat() != ie24RGB)
            bench::MakePhoto(*b, kW, kH, 1);
        b->DropAlphaPlane();
        return b;
    }();
    return *bmp;
}

void BM_Memcpy(benchmark::State& state)
{
    double cpu = 0;
    bench::TimeMemcpy(state, photo().Width(), photo().Height(), g_memcpySeconds, cpu);
    state.counters["ms"] = g_memcpySeconds * 1e3;
    state.counters["x_memcpy"] = 1;
}

// Times `effect` on a fresh copy of the photo each round (the copy not timed).
void run(benchmark::State& state, const std::function<void(TIEBitmap&)>& effect)
{
    SetWorkerThreadCount(int(state.range(0)));
    TIEBitmap bmp;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bmp.SetPreferFileStorage(false);
        bmp.Assign(photo());
        state.ResumeTiming();
        const double t0 = bench::Now();
        effect(bmp);
        total += bench::Now() - t0;
    }
    const double per = total / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms"] = per * 1e3;
    if (g_memcpySeconds > 0)
        state.counters["x_memcpy"] = per / g_memcpySeconds;
    SetWorkerThreadCount(0);
}

void BM_Gray(benchmark::State& state)
{
    run(state, [](TIEBitmap& b) { ConvertToGrayBitmap(b); });
}

void BM_Blur1(benchmark::State& state)
{
    run(state, [](TIEBitmap& b) { BlurBitmap(b, 1); });
}

void BM_Blur10(benchmark::State& state)
{
    run(state, [](TIEBitmap& b) { BlurBitmap(b, 10); });
}

void BM_Wave(benchmark::State& state)
{
    run(state, [](TIEBitmap& b) { WaveBitmap(b, 5, 5, 10, false); });
}

void BM_Lens(benchmark::State& state)
{
    run(state, [](TIEBitmap& b) { LensBitmap(b, 0, 0, 2 * b.Width(), 2 * b.Height(), 2); });
}

void BM_EdgeDetect(benchmark::State& state)
{
    run(state, [](TIEBitmap& b) { EdgeDetectBitmap(b); });
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Gray)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur1)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur10)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lens)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EdgeDetect)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
