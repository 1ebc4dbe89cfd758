#pragma once

struct BatchRender;

// Renders the picture and writes it, with progress on a terminal and each
// failure as one line on standard error. Returns the exit status.
int runBatchRender(const BatchRender &job);
