#include "savesignals.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Signals whose default action ends the process (with or without a core
// file). SIGKILL and SIGSTOP cannot be caught; SIGPIPE and SIGXFSZ are
// ignored while saving.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM,
                                  SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
                                  SIGPWR,  SIGSYS};

// Raised by the instruction that failed: returning runs it again, and it
// fails again under the action that was there before.
bool isFault(int signal)
{
    return signal == SIGILL || signal == SIGTRAP || signal == SIGBUS || signal == SIGFPE
           || signal == SIGSEGV || signal == SIGSYS;
}

bool endsTheProcess(int signal)
{
    if (signal >= SIGRTMIN && signal <= SIGRTMAX)
        return true;
    for (int ending : kEndingSignals)
        if (ending == signal)
            return true;
    return false;
}

bool handled[NSIG];
struct sigaction previousFileSize;
struct sigaction previousPipe;

// Read by the handler, which may run on any thread: the folder and name are
// written before tracking is switched on, and it is switched off first.
char trackedName[64];
int trackedFolder = -1;
std::atomic<bool> tracking{false};

// While a Hold lasts, a signal that would end the process waits: it may
// reach any thread (Qt's and the render's threads block nothing), so
// blocking it on the saving thread alone is not enough.
std::atomic<int> holds{0};
std::atomic<int> heldSignal{0};

extern "C" void removeAndRaise(int signal, siginfo_t *info, void *)
{
    const bool realFault = isFault(signal) && info != nullptr && info->si_code > 0;
    // Only async-signal-safe calls from here on.
    if (!realFault && holds.load() > 0) {
        int none = 0;
        heldSignal.compare_exchange_strong(none, signal);
        return;
    }
    if (tracking.exchange(false))
        ::unlinkat(trackedFolder, trackedName, 0);
    // The default action again: the process ends with the signal once this
    // handler returns.
    ::signal(signal, SIG_DFL);
    if (realFault)
        return;  // the failing instruction runs again
    ::raise(signal);
}

// Every signal that ends the process; with faults = false only those sent
// from outside, which may be held back without harm.
sigset_t handledSet(bool faults)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal)
        if (endsTheProcess(signal) && (faults || !isFault(signal)))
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
    cleanup.sa_sigaction = removeAndRaise;
    cleanup.sa_flags = SA_SIGINFO;
    cleanup.sa_mask = handledSet(false);
    for (int signal = 1; signal < NSIG; ++signal) {
        handled[signal] = false;
        struct sigaction was {};
        if (!endsTheProcess(signal) || ::sigaction(signal, nullptr, &was) != 0)
            continue;
        if (!(was.sa_flags & SA_SIGINFO) && was.sa_handler == SIG_DFL)
            handled[signal] = ::sigaction(signal, &cleanup, nullptr) == 0;
    }
}

SaveSignals::~SaveSignals()
{
    forget();
    for (int signal = 1; signal < NSIG; ++signal)
        if (handled[signal])
            ::signal(signal, SIG_DFL);
    ::sigaction(SIGXFSZ, &previousFileSize, nullptr);
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
}

SaveSignals::Hold::Hold()
{
    holds.fetch_add(1);
    const sigset_t set = handledSet(false);
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
}

SaveSignals::Hold::~Hold()
{
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    // A signal another thread took meanwhile acts now, as it would have.
    if (holds.fetch_sub(1) == 1) {
        if (const int signal = heldSignal.exchange(0))
            ::raise(signal);
    }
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
