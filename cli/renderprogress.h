#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// One line on a terminal that tells how far a batch render has come:
// "dedarezava: 42% of the picture, 0:12 elapsed, about 0:17 left". It is
// redrawn in place a few times a second at most and erased at the end, so
// that the terminal is left as it was. The caller decides whether the
// stream is a terminal at all.
class RenderProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Redraws closer together than this are skipped.
    static constexpr std::chrono::milliseconds kInterval{250};

    // Time counts from construction.
    explicit RenderProgress(int fd, Clock clock = &std::chrono::steady_clock::now);
    ~RenderProgress();
    RenderProgress(const RenderProgress &) = delete;
    RenderProgress &operator=(const RenderProgress &) = delete;

    // The engine's progress: the first report with a maximum is drawn at
    // once, later ones when kInterval has passed since the last drawing.
    void update(std::int64_t position, std::int64_t maximum);
    // A zoom sequence: framesDone of frames are whole, and position of
    // maximum samples of those still to be made are computed, which is
    // what the time left is reckoned from.
    void updateFrames(int framesDone, int frames, std::int64_t position, std::int64_t maximum);
    // The render is done and the picture is being written out.
    void writing();
    // Leaves the line blank with the cursor at its start; before any other
    // output to the terminal.
    void erase();

    static std::string text(std::int64_t position, std::int64_t maximum,
                            std::chrono::milliseconds elapsed);
    static std::string writingText(std::chrono::milliseconds elapsed);
    static std::string framesText(int framesDone, int frames, std::int64_t position,
                                  std::int64_t maximum, std::chrono::milliseconds elapsed);

private:
    void draw(std::string line);
    // Whether a report now is to be drawn, which the first one always is.
    bool due();
    std::chrono::milliseconds elapsed() const;

    int fd_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
    // What the terminal shows now; 0 when the line is blank.
    std::size_t shownLength_ = 0;
    bool drawn_ = false;
};
