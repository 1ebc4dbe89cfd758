#pragma once

#include "rowencoder.h"

#include <vector>

struct BatchRender;
struct RenderOptions;

// Renders the picture, or the frames of a zoom sequence, and writes it,
// with progress on a terminal and each failure as one line on standard
// error. Returns the exit status.
int runBatchRender(const BatchRender &job, const RenderOptions &options);

// What a PNG carries: its view, so that it can be rendered again, byte for
// byte, larger, or opened in the window. A BMP has no place for it.
std::vector<PictureText> viewTexts(const BatchRender &job);
