// Whole Draw clicks through the window: the engine plus the pixel, repaint
// and progress-bar work a user waits for, each click timed until its last
// column has reached the display. Runs on Qt's offscreen platform unless a
// display is chosen with QT_QPA_PLATFORM (xcb with a DISPLAY for an X server).
#include "interfacelook.h"
#include "mainwindow.h"
#include "median.h"
#include "pixelsink.h"
#include "render.h"
#include "windowcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void setUpForm(MainWindow &form, int mode, bool detailed, bool keep)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window was never shown");
    QRadioButton *radios[] = {control<QRadioButton>(form, "mandelbrotButton"), control<QRadioButton>(form, "juliaButton"), control<QRadioButton>(form, "exponentialButton")};
    radios[mode]->setChecked(true);
    form.resetView();
    control<QCheckBox>(form, "detailSwitch")->setChecked(detailed);
    control<QCheckBox>(form, "keepSwitch")->setChecked(keep);
    QCoreApplication::processEvents();
}

// A click, then one pixel of the last column read back from the display:
// the reply cannot come before the display has taken every earlier request.
void clickAndWaitForTheScreen(MainWindow &form)
{
    control<QPushButton>(form, "drawButton")->click();
    QCoreApplication::processEvents();
    const QPixmap last = form.screen()->grabWindow(form.winId(), 32 + 199, 3 + 199, 1, 1);
    benchmark::DoNotOptimize(last);
}

void drawClick(benchmark::State &state, int mode, bool detailed)
{
    MainWindow form;
    setUpForm(form, mode, detailed, true);
    for (auto _ : state)
        clickAndWaitForTheScreen(form);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each iteration renders the same view three times, interleaved so the
// machine's load falls on all alike: the engine alone into a plain sink
// right after the window painted, the engine alone after a render (its own
// speed), and a whole Draw click through the window. The
// benchmark's time is the click's; the counters give the medians of all
// three and the click's cost over the engine's own speed.
void drawAgainstEngine(benchmark::State &state, int mode, bool detailed)
{
    MainWindow form;
    setUpForm(form, mode, detailed, true);
    const RenderSwitches switches{RenderMode(mode), detailed};
    PixelSink sink;
    std::vector<double> window, engineAfterPainting, engine;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        runRender(form.viewParameters(), switches, sink);
        engineAfterPainting.push_back(millisecondsSince(start));

        start = Clock::now();
        runRender(form.viewParameters(), switches, sink);
        engine.push_back(millisecondsSince(start));

        start = Clock::now();
        clickAndWaitForTheScreen(form);
        const double click = millisecondsSince(start);
        window.push_back(click);
        state.SetIterationTime(click / 1000);
    }
    const double w = median(window);
    const double e = median(engine);
    state.counters["window_ms"] = w;
    state.counters["engine_ms"] = e;
    state.counters["engine_after_painting_ms"] = median(engineAfterPainting);
    state.counters["extra_ms"] = w - e;
    state.counters["ratio"] = w / e;
}

} // namespace

BENCHMARK_CAPTURE(drawClick, mandelbrot_coarse, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawClick, julia_detailed, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawAgainstEngine, mandelbrot_detailed, 0, true)
    ->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawAgainstEngine, exponential_detailed, 2, true)
    ->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyInterfaceLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
