#pragma once

#include <QByteArray>

#include <optional>

// A zoom sequence's file names: one printf-style number field (%d, %5d or
// %05d, as ffmpeg's image reader takes them), and %% for a percent sign.
class FramePattern {
public:
    // Nothing where the pattern has no number field, more than one, or any
    // other % field.
    static std::optional<FramePattern> parse(const QByteArray &pattern);

    QByteArray name(int frame) const;
    // The folder the frames go to, "." where the pattern names none.
    QByteArray folder() const;

private:
    QByteArray before_;
    QByteArray after_;
    int width_ = 0;
    bool zeros_ = false;
};
