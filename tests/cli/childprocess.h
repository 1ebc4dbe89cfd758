#pragma once

#include <QByteArray>
#include <QList>

// Runs a program with its arguments as raw bytes (names that are not UTF-8
// survive) and each standard stream set up as a test needs it: a pipe, a
// pseudo-terminal (which is then also the child's controlling terminal,
// /dev/tty), a file or closed. No display, no Wayland, no platform
// chosen: what a script on a server has.
struct ChildStream {
    enum Kind { Pipe, Terminal, File, Closed };
    Kind kind = Pipe;
    QByteArray file;  // for File
};

struct ChildOptions {
    ChildStream out;
    ChildStream err;
    QByteArray workingDirectory;  // empty: the test's own
};

struct ChildRun {
    // -1 when the child did not exit by itself in time, or was killed.
    int exitCode = -1;
    // What arrived through a pipe or a terminal, as the terminal sent it.
    QByteArray out;
    QByteArray err;
    // Wall-clock time from start to exit.
    qint64 milliseconds = 0;
};

ChildRun runChild(const QByteArray &program, const QList<QByteArray> &arguments,
                  const ChildOptions &options = {});
