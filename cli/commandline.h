#pragma once

#include <optional>

struct RenderOptions;

// The program's arguments, read before any window system is touched. Returns
// the process's exit code when they ask for something other than the window
// (help, the version, a batch render, or a refusal): 0 done, 1 a
// floating-point error in the render, 2 a bad argument or a file that cannot
// be written. Returns nothing when the window should open.
// A batch render runs with the options given.
std::optional<int> runCommandLine(int argc, char *argv[], const RenderOptions &options);
