#pragma once

#include "rendertarget.h"

#include <QRect>
#include <QRgb>

#include <chrono>
#include <climits>
#include <functional>
#include <utility>

class KeptImage;
class Keyboard;
class PaintBox;
class QProgressBar;
class QPushButton;
class QWidget;

// The window's side of a render. Pixels go straight into the two pictures;
// the screen gets them, with the progress bar, at most once a frame while a
// render runs and all of them when it ends. Every repaint is a round trip to
// the display that costs more than many columns of arithmetic, so showing
// each column (or each pixel) would make a Draw wait mostly for the screen.
class PacedDisplay : public RenderTarget {
public:
    struct Controls {
        PaintBox *paintBox;
        KeptImage *keptImage;
        QProgressBar *progressBar;
        QPushButton *drawButton;
        QPushButton *saveButton;
        Keyboard *keyboard;
    };
    // Monotonic time; a test may step it by hand.
    using Clock = std::function<std::chrono::nanoseconds()>;
    static constexpr std::chrono::nanoseconds kFrame = std::chrono::milliseconds(16);

    explicit PacedDisplay(const Controls &controls);

    void setClock(Clock clock) { clock_ = std::move(clock); }

    void setPaintBoxPixel(int x, int y, TColor color) override;
    void setKeptPixel(int x, int y, TColor color) override;
    void setKeptPictureVisible(bool visible) override;
    void setDrawEnabled(bool enabled) override;
    void setSaveEnabled(bool enabled) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    int progressPosition() const override;
    void flush() override;

private:
    // Bounds of the pixels written since the last frame.
    struct Changed {
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        void add(int x, int y)
        {
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y > bottom ? y : bottom;
        }
        bool isEmpty() const { return right < 0; }
        QRect rect() const { return QRect(QPoint(left, top), QPoint(right, bottom)); }
    };

    // Anything that may run other code (a signal, a paint) can copy an
    // image, so its pixel address is looked up again after it.
    void forgetPixelAddresses() { paintBits_ = nullptr; keptBits_ = nullptr; }
    void present(QWidget *syncThrough);

    Controls c_;
    Clock clock_;
    bool rendering_ = false;
    std::chrono::nanoseconds lastFrame_{};

    QRgb *paintBits_ = nullptr;
    qsizetype paintStride_ = 0;  // in pixels
    uchar *keptBits_ = nullptr;
    qsizetype keptStride_ = 0;  // in bytes
    Changed paintChanged_;
    Changed keptChanged_;
    bool progressChanged_ = false;
};
