// Time of whole renders of each variant against a target that only stores
// pixels, so the figure is the engine's own cost.
#include "columnframe.h"
#include "pixelsink.h"
#include "render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The render's own choice, or a slower kernel that DEDAREZAVA_KERNEL names,
// as the program takes it.
RenderOptions chosenOptions()
{
    RenderOptions options;
    options.kernel = cappedKernelVariant(options.kernel, std::getenv("DEDAREZAVA_KERNEL"));
    return options;
}

void renderVariant(benchmark::State &state, RenderMode mode, bool detailed)
{
    ViewParameters params;
    resetView(params, mode);
    params.iterationLimit = static_cast<int>(state.range(0));
    PixelSink sink;
    std::int64_t samples = 0;
    std::int64_t steps = 0;
    RenderSummary summary;
    RenderOptions options = chosenOptions();
    options.summary = &summary;
    for (auto _ : state) {
        runRender(params, {mode, detailed}, sink, options);
        samples += summary.samples;
        steps += summary.escapeCountSum;
        benchmark::DoNotOptimize(sink.paint.data());
    }
    state.counters["samples/s"] = benchmark::Counter(double(samples), benchmark::Counter::kIsRate);
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

// One way of running the arithmetic against another on the same render,
// alternating within each benchmark iteration, so that both see the same
// machine load and their ratio is taken from one run. Iterations are escape
// counts: the steps of the escape loop, plus one per sample.
struct Comparison {
    RenderMode mode;
    bool detailed;
    ViewParameters view;  // iterationLimit comes from the argument
    RenderOptions baseline;
    RenderOptions fast;
    int pictureSize = 200;
};

// Whether the kernel runs here: on this CPU, and not above the one that
// DEDAREZAVA_KERNEL names (which stands in for a CPU without the wider ones).
bool kernelRuns(KernelVariant kernel) { return kernel <= chosenOptions().kernel; }

// Times both sides in turn in every iteration, so that both see the same
// machine load, and reports each side's iterations per second and their ratio.
template <typename Baseline, typename Fast>
void compareSideBySide(benchmark::State &state, Baseline baseline, Fast fast)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration baselineTime{}, fastTime{};
    std::int64_t baselineIterations = 0, fastIterations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        baselineIterations += baseline();
        const auto t1 = Clock::now();
        fastIterations += fast();
        const auto t2 = Clock::now();
        baselineTime += t1 - t0;
        fastTime += t2 - t1;
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const double baselineRate = double(baselineIterations) / seconds(baselineTime);
    const double fastRate = double(fastIterations) / seconds(fastTime);
    state.counters["base_it/s"] = baselineRate;
    state.counters["fast_it/s"] = fastRate;
    state.counters["ratio"] = fastRate / baselineRate;
}

void compareRenders(benchmark::State &state, Comparison c)
{
    if (!kernelRuns(c.fast.kernel) || !kernelRuns(c.baseline.kernel)) {
        state.SkipWithError("kernel variant not run on this CPU or above DEDAREZAVA_KERNEL");
        return;
    }
    c.view.iterationLimit = static_cast<int>(state.range(0));
    PixelSink sink(c.pictureSize);
    const RenderSwitches switches{c.mode, c.detailed, c.pictureSize, c.pictureSize};
    const auto render = [&](RenderOptions options) {
        RenderSummary summary;
        options.summary = &summary;
        runRender(c.view, switches, sink, options);
        benchmark::DoNotOptimize(sink.paint.data());
        return summary.escapeCountSum;
    };
    compareSideBySide(
        state, [&] { return render(c.baseline); }, [&] { return render(c.fast); });
}

// The same comparison without the target: a detailed render's runs of
// columns through ColumnFrame on the calling thread, no pixel plotted, so
// the figure is the arithmetic alone.
void compareColumns(benchmark::State &state, Comparison c)
{
    if (!kernelRuns(c.fast.kernel) || !kernelRuns(c.baseline.kernel)) {
        state.SkipWithError("kernel variant not run on this CPU or above DEDAREZAVA_KERNEL");
        return;
    }
    c.view.iterationLimit = static_cast<int>(state.range(0));
    const int n = c.pictureSize / 2;
    std::vector<ComputedColumn> run(ColumnFrame::kMaxRun);
    const auto allColumns = [&](const RenderOptions &o) {
        const ColumnFrame frame(c.view, modeDescriptor(c.mode).loop, SampleGrid{n, n, SampleGrid::rowsFrom(n, n)},
                                o.kernel, o.cycleDetection);
        std::int64_t iterations = 0;
        for (int i = -n; i <= n; i += frame.runLength()) {
            const int length = std::min(frame.runLength(), n - i + 1);
            frame.compute(i, length, run.data());
            for (int q = 0; q < length; ++q)
                for (int r = 0; r < run[q].samples; ++r)
                    iterations += run[q].counts[r];
        }
        return iterations;
    };
    compareSideBySide(
        state, [&] { return allColumns(c.baseline); }, [&] { return allColumns(c.fast); });
}

ViewParameters defaultsOf(RenderMode mode)
{
    ViewParameters p;
    resetView(p, mode);
    return p;
}

// Almost all of it inside the main cardioid, where every sample runs to the limit.
ViewParameters mostlyInside()
{
    ViewParameters p;
    p.x = -0.2;
    p.y = 0.0;
    p.w = 0.3;
    return p;
}

RenderOptions withoutCycleDetection(RenderOptions o)
{
    o.cycleDetection = false;
    return o;
}

// Registers, for each view, two groups of comparisons. compare/: the
// quadratic kernels on one thread and on every core against the plain loop
// on one thread, or for the exponential map (always the plain function)
// every core against one thread, all without cycle detection. cycles/: each
// of those fast ways without cycle detection against the same with it.
int registerComparisons()
{
    const int cores = RenderOptions::coreCount();
    const RenderOptions plainOneThread =
        withoutCycleDetection(RenderOptions{KernelVariant::Plain, 1});
    struct View {
        const char *name;
        RenderMode mode;
        bool detailed;
        ViewParameters params;
        std::vector<int> limits;
    };
    const ViewParameters mandelbrot = defaultsOf(RenderMode::Mandelbrot);
    const ViewParameters julia = defaultsOf(RenderMode::Julia);
    const ViewParameters exponential = defaultsOf(RenderMode::Exponential);
    const View views[] = {
        {"mandelbrot_coarse", RenderMode::Mandelbrot, false, mandelbrot, {20, 100, 1000}},
        {"mandelbrot_detailed", RenderMode::Mandelbrot, true, mandelbrot, {20, 100, 1000}},
        {"julia_coarse", RenderMode::Julia, false, julia, {100, 1000}},
        {"julia_detailed", RenderMode::Julia, true, julia, {100, 1000}},
        {"exponential_coarse", RenderMode::Exponential, false, exponential, {100, 1000}},
        {"exponential_detailed", RenderMode::Exponential, true, exponential, {100, 1000}},
        {"mandelbrot_detailed_inside", RenderMode::Mandelbrot, true, mostlyInside(), {10000}},
    };
    for (const View &v : views) {
        std::vector<std::pair<std::string, RenderOptions>> fast;
        if (v.mode == RenderMode::Exponential) {
            fast.push_back(
                {"threads" + std::to_string(cores), {KernelVariant::Plain, cores}});
        } else {
            for (KernelVariant k : {KernelVariant::Sse2, KernelVariant::Avx2, KernelVariant::Avx512}) {
                fast.push_back({std::string(kernelVariantName(k)) + "_threads1", {k, 1}});
                fast.push_back(
                    {std::string(kernelVariantName(k)) + "_threads" + std::to_string(cores),
                     {k, cores}});
            }
        }
        for (const auto &[suffix, options] : fast) {
            const std::string name = std::string(v.name) + "/" + suffix;
            const RenderOptions off = withoutCycleDetection(options);
            auto *kernels = benchmark::RegisterBenchmark(
                ("compare/" + name).c_str(), compareRenders,
                Comparison{v.mode, v.detailed, v.params, plainOneThread, off});
            auto *cycles = benchmark::RegisterBenchmark(
                ("cycles/" + name).c_str(), compareRenders,
                Comparison{v.mode, v.detailed, v.params, off, options});
            for (auto *b : {kernels, cycles}) {
                for (int limit : v.limits)
                    b->Arg(limit);
                b->Unit(benchmark::kMillisecond)->UseRealTime();
            }
        }
    }
    return 0;
}

// kernels/: the AVX-512 kernel against the AVX2 one on the same render, on
// one thread and on every core, without and with cycle detection. The
// views: the start-up view and the whole set at limit 1000, the seahorse
// valley at 5000, the Julia defaults at 1000; in the window's 200 x 200
// and in a 1000 x 1000 picture, where columns are five times as long.
// columns/: the one-thread cases without the target.
int registerKernelComparisons()
{
    const int cores = RenderOptions::coreCount();
    struct View {
        const char *name;
        RenderMode mode;
        double x, y, w;
    };
    const View views[] = {
        {"startup", RenderMode::Mandelbrot, -0.5, 0.0, 1.8},
        {"whole", RenderMode::Mandelbrot, -0.5, 0.0, 1.5},
        {"seahorse", RenderMode::Mandelbrot, -0.745, 0.113, 0.005},
        {"julia", RenderMode::Julia, -0.745, 0.113, 1.5},
    };
    for (const View &v : views) {
        ViewParameters p;
        p.x = v.x;
        p.y = v.y;
        p.w = v.w;
        const int limit = std::string(v.name) == "seahorse" ? 5000 : 1000;
        for (int size : {200, 1000}) {
            for (int threads : {1, cores}) {
                for (bool detect : {false, true}) {
                    const std::string name = std::string("kernels/") + v.name + "_"
                        + std::to_string(size) + "/avx512_vs_avx2_threads"
                        + std::to_string(threads) + (detect ? "_cycles" : "");
                    Comparison c{v.mode, true, p, {KernelVariant::Avx2, threads, detect},
                                 {KernelVariant::Avx512, threads, detect}};
                    c.pictureSize = size;
                    benchmark::RegisterBenchmark(name.c_str(), compareRenders, c)
                        ->Arg(limit)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
                    if (threads == 1)
                        benchmark::RegisterBenchmark(
                            ("columns/" + name.substr(name.find('/') + 1)).c_str(),
                            compareColumns, c)
                            ->Arg(limit)
                            ->Unit(benchmark::kMillisecond)
                            ->UseRealTime();
                }
            }
        }
    }
    return 0;
}

// clock/: a window-sized render (201 x 201, the start-up view at limit 1000,
// one thread) right after a large one (1000 x 1000, the same view) by the
// AVX2 kernel, against the same right after a large one by the AVX-512
// kernel. A CPU that lowers its clock under 512-bit work and takes its time
// to raise it again runs the second more slowly: base_ms and fast_ms are the
// window render's times, ratio is base_ms / fast_ms. The window render runs
// the kernel in the name: AVX-512 as a window would, or the plain loop,
// which uses no vector registers at all.
void windowAfterLarge(benchmark::State &state, KernelVariant window)
{
    if (!kernelRuns(KernelVariant::Avx512) || !kernelRuns(window)) {
        state.SkipWithError("no AVX-512 kernel on this CPU or above DEDAREZAVA_KERNEL");
        return;
    }
    ViewParameters p;
    p.iterationLimit = 1000;
    const RenderSwitches large{RenderMode::Mandelbrot, true, 1000};
    const RenderSwitches small{RenderMode::Mandelbrot, true, 200};
    PixelSink largeSink(1000), smallSink(200);
    using Clock = std::chrono::steady_clock;
    Clock::duration afterAvx2{}, afterAvx512{};
    for (auto _ : state) {
        for (KernelVariant before : {KernelVariant::Avx2, KernelVariant::Avx512}) {
            runRender(p, large, largeSink, RenderOptions{before, 1});
            const auto t0 = Clock::now();
            runRender(p, small, smallSink, RenderOptions{window, 1});
            (before == KernelVariant::Avx2 ? afterAvx2 : afterAvx512) += Clock::now() - t0;
        }
        benchmark::DoNotOptimize(smallSink.paint.data());
    }
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["base_ms"] = ms(afterAvx2);
    state.counters["fast_ms"] = ms(afterAvx512);
    state.counters["ratio"] = ms(afterAvx2) / ms(afterAvx512);
}

int registerClockComparisons()
{
    for (KernelVariant window : {KernelVariant::Avx512, KernelVariant::Plain})
        benchmark::RegisterBenchmark(
            (std::string("clock/window_after_large/") + kernelVariantName(window)).c_str(),
            windowAfterLarge, window)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // Which kernel a render takes here, in the header of every run.
    benchmark::AddCustomContext("kernel", kernelVariantName(chosenOptions().kernel));
    return 0;
}

// Drops every row, so that a render by bands costs the engine alone.
class RowDropper : public BandTarget {
public:
    void plotRows(int, int, std::span<const TColor> colors) override
    {
        benchmark::DoNotOptimize(colors.data());
    }
    void progress(std::int64_t, std::int64_t) override {}
};

// supersample/: a render of 3 x 3 sub-samples a pixel at 400 x 300 against
// the plain render of 1200 x 900 at the same view, both by bands into a
// sink that drops the rows. Iterations are samples, so the ratio is the
// cost of a plain sample over that of a sub-sample: near 1 where the means
// cost little beside the escape loop.
void compareSupersample(benchmark::State &state, RenderMode mode, int threads)
{
    ViewParameters view;
    resetView(view, mode);
    view.iterationLimit = static_cast<int>(state.range(0));
    constexpr int kWidth = 400, kHeight = 300, kSub = 3;
    const RenderSwitches plain{mode, true, kSub * kWidth, kSub * kHeight};
    RenderSwitches supersampled{mode, true, kWidth, kHeight};
    supersampled.supersample = kSub;
    RowDropper sink;
    const auto render = [&](const RenderSwitches &switches) {
        RenderSummary summary;
        RenderOptions options = chosenOptions();
        options.threads = threads;
        options.summary = &summary;
        runBandRender(view, switches, sink, options);
        return summary.samples;
    };
    compareSideBySide(
        state, [&] { return render(plain); }, [&] { return render(supersampled); });
}

int registerSupersampleComparisons()
{
    const int cores = RenderOptions::coreCount();
    for (const RenderMode mode : {RenderMode::Mandelbrot, RenderMode::Julia})
        for (const int threads : {1, cores})
            benchmark::RegisterBenchmark(
                (std::string("supersample/") + modeDescriptor(mode).name + "_3x3_vs_3x_size"
                 + "_threads" + std::to_string(threads))
                    .c_str(),
                compareSupersample, mode, threads)
                ->Arg(100)
                ->Arg(1000)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return 0;
}

const int kRegistered = registerComparisons() + registerKernelComparisons()
    + registerClockComparisons() + registerSupersampleComparisons();

} // namespace

BENCHMARK_CAPTURE(renderVariant, mandelbrot_coarse, RenderMode::Mandelbrot, false)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(renderVariant, mandelbrot_detailed, RenderMode::Mandelbrot, true)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(renderVariant, julia_coarse, RenderMode::Julia, false)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(renderVariant, julia_detailed, RenderMode::Julia, true)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(renderVariant, exponential_coarse, RenderMode::Exponential, false)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(renderVariant, exponential_detailed, RenderMode::Exponential, true)->Arg(100)->Arg(1000);
