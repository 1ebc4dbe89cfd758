#pragma once

#include <QByteArray>

#include <optional>

struct RenderOptions;

// What the arguments leave to the program.
struct CommandLineResult {
    // The process's exit code when they ask for something other than the
    // window (help, the version, a batch render, or a refusal): 0 done, 1 a
    // floating-point error in the render, 2 a bad argument or a file that
    // cannot be written. None when the window should open.
    std::optional<int> exitCode;
    // For the window: a picture whose view it opens, the bytes of argv.
    std::optional<QByteArray> viewFile;
};

// The program's arguments, read before any window system is touched. A
// batch render runs with the options given.
CommandLineResult runCommandLine(int argc, char *argv[], const RenderOptions &options);
