// Large pictures from the command line: the time and peak memory of whole
// runs of the program, a PNG against a BMP of the same view, each iteration
// one of each so that the machine's load falls on both alike. The counters
// are medians over the iterations. The files go to $TMPDIR (or /tmp) and
// are removed after each run; 16000 x 9000 needs some 430 MB there, the
// largest pictures several GB.
#include "median.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Run {
    double seconds;
    double peakMegabytes;
    double fileMegabytes;
};

std::string folder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

Run render(const std::string &file, std::vector<std::string> args)
{
    args.insert(args.begin(), {DEDAREZAVA_PROGRAM, "--quiet", "--render", file});
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, DEDAREZAVA_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " DEDAREZAVA_PROGRAM);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the render of " + file + " failed");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    struct stat st {};
    ::stat(file.c_str(), &st);
    ::unlink(file.c_str());
    return {elapsed.count(), usage.ru_maxrss / 1024.0, st.st_size / 1048576.0};
}

// The same view as PNG and as BMP, alternately.
void pngAgainstBmp(benchmark::State &state, const std::vector<std::string> &view)
{
    std::vector<double> png, bmp, pngPeak, bmpPeak, pngFile;
    for (auto _ : state) {
        const Run p = render(folder() + "/bigpicture-bench.png", view);
        const Run b = render(folder() + "/bigpicture-bench.bmp", view);
        png.push_back(p.seconds);
        bmp.push_back(b.seconds);
        pngPeak.push_back(p.peakMegabytes);
        bmpPeak.push_back(b.peakMegabytes);
        pngFile.push_back(p.fileMegabytes);
        state.SetIterationTime(p.seconds);
    }
    state.counters["png_s"] = median(png);
    state.counters["bmp_s"] = median(bmp);
    state.counters["png_over_bmp"] = median(png) / median(bmp);
    state.counters["png_peak_MB"] = median(pngPeak);
    state.counters["bmp_peak_MB"] = median(bmpPeak);
    state.counters["png_file_MB"] = median(pngFile);
}

// One picture, its time and peak memory.
void single(benchmark::State &state, const std::string &name, const std::vector<std::string> &view)
{
    std::vector<double> seconds, peak, file;
    for (auto _ : state) {
        const Run r = render(folder() + "/" + name, view);
        seconds.push_back(r.seconds);
        peak.push_back(r.peakMegabytes);
        file.push_back(r.fileMegabytes);
        state.SetIterationTime(r.seconds);
    }
    state.counters["s"] = median(seconds);
    state.counters["peak_MB"] = median(peak);
    state.counters["file_MB"] = median(file);
}

// 16K, the whole start-up view in detail at limit 1000.
void sixteenK(benchmark::State &state)
{
    pngAgainstBmp(state, {"--detailed", "--size", "16000x9000", "--limit", "1000"});
}

// Far past what fits in memory as a whole: 5.4 GB of pixels.
void panoramaPng(benchmark::State &state)
{
    single(state, "bigpicture-bench-panorama.png",
           {"--detailed", "--size", "60000x30000", "--limit", "1"});
}

// The largest square a BMP holds: 4,107,000,054 bytes.
void largestBmp(benchmark::State &state)
{
    single(state, "bigpicture-bench-largest.bmp",
           {"--detailed", "--size", "37000x37000", "--limit", "1"});
}

} // namespace

BENCHMARK(sixteenK)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(panoramaPng)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(largestBmp)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
