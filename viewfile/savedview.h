#pragma once

#include "render.h"
#include "viewparameters.h"

#include <string>

// Everything needed to render a picture again, byte for byte: what a PNG
// written by the command line carries, and what the command line and the
// window read back from one.
struct SavedView {
    ViewParameters params;
    RenderSwitches switches;  // with the supersampling
    // The version of the program that wrote it, as read; formatView writes
    // the one it is given instead.
    std::string version;
};
