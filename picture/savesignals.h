#pragma once

#include <csignal>

// Signals during one save, set up by savePicture for as long as it runs.
//
// SIGXFSZ and SIGPIPE are ignored, so that a file larger than the file size
// limit (EFBIG) or a FIFO whose reader goes away (EPIPE) is a write error
// rather than a process killed without a word, the window with it.
//
// While a temporary file has a name in the target's folder, every other
// signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals, a fault such
// as SIGSEGV ...) removes it first; the process then ends as that signal
// ends it, with the status a shell shows as 128 + its number. Only signals
// left to their default action are taken over: one that was ignored when the
// save began (nohup, a background job) stays ignored, and one the program
// handles itself stays its own.
//
// One save at a time: the name is kept in static storage for the handler.
class SaveSignals
{
public:
    SaveSignals();
    ~SaveSignals();
    SaveSignals(const SaveSignals &) = delete;
    SaveSignals &operator=(const SaveSignals &) = delete;

    // Holds back the signals that come from outside, whichever thread they
    // reach, while a temporary name is made and tracked (so that none
    // arrives between the two) or a file is written in place (so that it is
    // never left half written); they act when the hold ends.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        sigset_t before_;
    };

    // The handlers remove folder/name (relative to the open folder) until
    // forget() is called. The name must be shorter than 64 bytes.
    static void track(int folder, const char *name);
    static void forget();
};
