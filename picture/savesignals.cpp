#include "savesignals.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct sigaction previousCleanup[3];
struct sigaction previousFileSize;
struct sigaction previousPipe;

// Read by the handler, which may run on any thread: the folder and name are
// written before tracking is switched on, and it is switched off first.
char trackedName[64];
int trackedFolder = -1;
std::atomic<bool> tracking{false};

int slot(int signal)
{
    for (int n = 0; n < 3; ++n)
        if (kCleanupSignals[n] == signal)
            return n;
    return 0;
}

extern "C" void removeAndRaise(int signal)
{
    // Only async-signal-safe calls from here on.
    if (tracking.load())
        ::unlinkat(trackedFolder, trackedName, 0);
    // What was there before (the default action: the process ends with the
    // signal, status 128 + n); it takes effect when this handler returns.
    ::sigaction(signal, &previousCleanup[slot(signal)], nullptr);
    ::raise(signal);
}

sigset_t cleanupSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanupSignals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

SaveSignals::SaveSignals()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previousFileSize);
    ::sigaction(SIGPIPE, &ignore, &previousPipe);

    struct sigaction cleanup {};
    cleanup.sa_handler = removeAndRaise;
    cleanup.sa_mask = cleanupSet();
    for (int n = 0; n < 3; ++n) {
        ::sigaction(kCleanupSignals[n], nullptr, &previousCleanup[n]);
        if (previousCleanup[n].sa_handler != SIG_IGN)
            ::sigaction(kCleanupSignals[n], &cleanup, nullptr);
    }
}

SaveSignals::~SaveSignals()
{
    forget();
    for (int n = 0; n < 3; ++n)
        ::sigaction(kCleanupSignals[n], &previousCleanup[n], nullptr);
    ::sigaction(SIGXFSZ, &previousFileSize, nullptr);
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
}

SaveSignals::Hold::Hold()
{
    const sigset_t set = cleanupSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SaveSignals::Hold::~Hold()
{
    const sigset_t set = cleanupSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void SaveSignals::track(int folder, const char *name)
{
    tracking.store(false);
    std::strncpy(trackedName, name, sizeof trackedName - 1);
    trackedName[sizeof trackedName - 1] = '\0';
    trackedFolder = folder;
    tracking.store(true);
}

void SaveSignals::forget()
{
    tracking.store(false);
}
