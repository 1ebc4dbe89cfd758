#pragma once

#include <cstdint>

#include <QByteArray>

struct BatchRender;
struct RenderOptions;
struct ViewParameters;

// Renders a zoom sequence: frames 0 ... N - 1 from the view's w to the
// job's toW, geometrically about the fixed centre, each saved as a single
// picture is, under the pattern's name for its number. Frames already
// whole from an earlier run (the same view, the file complete) are left as
// they are, so a stopped sequence goes on where it stopped. Small frames
// are rendered several at once, one thread each. Returns the exit status.
int runZoomSequence(const BatchRender &job, const RenderOptions &options);

// The w of frame `frame` of `frames` from `from` to `to`: the first is
// `from` and the last `to` exactly, the ratio between neighbours the same.
double frameW(double from, double to, int frame, int frames);
