// Start-up and peak memory of the program against a bare Qt window with the
// same controls. Each iteration starts both, one after the other, so the
// machine's load falls on both alike; a process counts from its start until
// it leaves on its own, right after its window was first painted (see
// DEDAREZAVA_EXIT_WHEN), and its peak memory is the kernel's maximum
// resident set. The counters are medians over all iterations, and ratios of
// the two. Uses the display the environment names, offscreen if none.
#include "median.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct Run {
    double milliseconds;
    double peakMegabytes;
};

Run runToExit(const char *program, const char *exitWhen)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "DEDAREZAVA_EXIT_WHEN=", 21) != 0)
            env.emplace_back(*e);
    env.push_back(std::string("DEDAREZAVA_EXIT_WHEN=") + exitWhen);
    if (!std::getenv("QT_QPA_PLATFORM"))
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0)
        throw std::runtime_error(std::string("cannot start ") + program);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(program) + " did not exit cleanly");
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return {elapsed.count(), usage.ru_maxrss / 1024.0};  // kilobytes
}

// Starts the program (leaving once `when`) and the bare window (once shown)
// alternately; the counters are the medians of one figure of their runs.
void programAgainstBare(benchmark::State &state, const char *when, double Run::*figure,
                        const std::string &unit)
{
    std::vector<double> program, bare;
    for (auto _ : state) {
        const Run p = runToExit(DEDAREZAVA_PROGRAM, when);
        const Run b = runToExit(BARE_WINDOW_PROGRAM, "shown");
        program.push_back(p.*figure);
        bare.push_back(b.*figure);
        state.SetIterationTime(p.milliseconds / 1000);
    }
    state.counters["program_" + unit] = median(program);
    state.counters["bare_" + unit] = median(bare);
    state.counters["ratio"] = median(program) / median(bare);
}

// The program's window against the bare one, both up to their first paint.
void startUp(benchmark::State &state)
{
    programAgainstBare(state, "shown", &Run::milliseconds, "ms");
}

// Peak memory of the program after a detailed render with the keep switch
// on against the bare window's once it is shown.
void peakMemory(benchmark::State &state)
{
    programAgainstBare(state, "drawn", &Run::peakMegabytes, "MB");
}

} // namespace

BENCHMARK(startUp)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(peakMemory)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
