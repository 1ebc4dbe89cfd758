#pragma once

#include "rendertarget.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRgb>

#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class KeptImage;
class KeptPicture;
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
        Keyboard *keyboard;
    };
    // Monotonic time; a test may step it by hand.
    using Clock = std::function<std::chrono::nanoseconds()>;
    static constexpr std::chrono::nanoseconds kFrame = std::chrono::milliseconds(16);

    explicit PacedDisplay(const Controls &controls);

    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Before a render: the kept picture shown or hidden as it is drawn into
    // or not, Draw disabled, the bar back at the start.
    void beginRender(bool keep);
    // After it, also one stopped by an error: everything drawn goes to the
    // screen together with Draw enabled again.
    void endRender();

    void plotColumn(int x, int top, std::span<const TColor> colors) override;
    void progress(int done, int total) override;
    void show() override;

private:
    // Keys and clicks that reach the program between two frames of a render,
    // kept in order for after it. The window system's own input waits in
    // Qt's queue by itself; what is posted or sent to a window (by an input
    // method, an assistive technology or a test) is delivered by the same
    // call that lets the window system in, and would otherwise be judged by
    // the render's state: a P with Draw disabled, dropped.
    class HeldInput : public QObject {
    public:
        bool eventFilter(QObject *receiver, QEvent *event) override;
        void release();

    private:
        std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    };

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
    void forgetPixelAddresses() { paintBits_ = nullptr; kept_ = nullptr; }
    void present(QWidget *syncThrough);
    void setBarPosition(int position);

    Controls c_;
    Clock clock_;
    HeldInput heldInput_;
    bool rendering_ = false;
    bool keep_ = false;
    std::chrono::nanoseconds lastFrame_{};

    QRgb *paintBits_ = nullptr;
    qsizetype paintStride_ = 0;  // in pixels
    KeptPicture *kept_ = nullptr;
    Changed paintChanged_;
    Changed keptChanged_;
    bool progressChanged_ = false;
};
