#pragma once

struct BatchRender;
struct RenderOptions;

// Renders the picture, or the frames of a zoom sequence, and writes it,
// with progress on a terminal and each failure as one line on standard
// error. Returns the exit status.
int runBatchRender(const BatchRender &job, const RenderOptions &options);
