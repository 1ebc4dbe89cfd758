#pragma once

// Signals during one save, set up by savePicture for as long as it runs.
//
// SIGXFSZ and SIGPIPE are ignored, so that a file larger than the file size
// limit (EFBIG) or a FIFO whose reader goes away (EPIPE) is a write error
// rather than a process killed without a word, the window with it.
//
// While a temporary file has a name in the target's folder, SIGINT, SIGTERM
// and SIGHUP remove it before the signal takes its usual course, so an
// interrupted save leaves nothing behind. Signals that were ignored when the
// save began (nohup, a background job) stay ignored.
//
// One save at a time: the name is kept in static storage for the handler.
class SaveSignals
{
public:
    SaveSignals();
    ~SaveSignals();
    SaveSignals(const SaveSignals &) = delete;
    SaveSignals &operator=(const SaveSignals &) = delete;

    // Holds back the three signals while a temporary name is made and
    // tracked, so that none arrives between the two.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

    // The handlers remove folder/name (relative to the open folder) until
    // forget() is called. The name must be shorter than 64 bytes.
    static void track(int folder, const char *name);
    static void forget();
};
