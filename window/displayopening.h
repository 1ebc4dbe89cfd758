#pragma once

#include <QtGlobal>

// Spans the making of the application object, where Qt connects to the
// display. Qt, and the libraries under it, would answer a display that
// cannot be reached (a DISPLAY with no X server, a WAYLAND_DISPLAY with no
// socket) with lines of their own and an abort. Meanwhile standard error is
// held back; should Qt give up, the program says in one line which display
// it could not reach and why, and exits with status 2. Once the display is
// open, what was held back is written out as it came.
class DisplayOpening {
public:
    DisplayOpening();
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening &) = delete;
    DisplayOpening &operator=(const DisplayOpening &) = delete;

    // The display is open: standard error is the program's again.
    void opened();

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext &context,
                              const QString &message);
    void release(bool writeHeld);

    int standardError_ = -1;  // the real one, while held
    int held_ = -1;
    QtMessageHandler previousHandler_ = nullptr;
};
