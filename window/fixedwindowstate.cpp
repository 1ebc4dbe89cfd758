#include "fixedwindowstate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;

// Under Wayland, Qt 6.4 draws the title bar itself, and its maximise button
// asks the compositor for the maximised state whatever the window's flags
// and size limits. A compositor that grants it requires the next frame to
// fill the size it chose; weston ends a client whose fixed-size frame does
// not with a protocol error. So, on Wayland only: when the window asks for
// a large state, its size limits are lifted, the one large frame the
// compositor wants is drawn, the normal state is asked for at once, and
// the fixed size comes back with it. Where the compositor refuses, the
// limits come back after a moment.
class NormalStateKeeper : public QObject {
public:
    NormalStateKeeper(QWidget &window, QWindow &handle)
        : QObject(&window), window_(window), handle_(handle), fixedSize_(window.size())
    {
        refusal_.setSingleShot(true);
        refusal_.setInterval(2000);
        connect(&refusal_, &QTimer::timeout, this, [this] {
            if (!(window_.windowState() & kLarge))
                restore();
        });
        connect(&handle_, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            // Emitted when the window itself asks for the state; the widget
            // learns of it only once the compositor has answered.
            if ((state & kLarge) && !(window_.windowState() & kLarge))
                release();
        });
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &window_)
            return false;
        if (event->type() == QEvent::WindowStateChange && (window_.windowState() & kLarge)) {
            // Granted: leave it after the large frame has been shown, so
            // that the compositor sees that frame before the request.
            refusal_.stop();
            QTimer::singleShot(0, this, [this] {
                window_.setWindowState(window_.windowState() & ~kLarge);
            });
        } else if (event->type() == QEvent::Resize && released_
                   && !(window_.windowState() & kLarge) && window_.size() == fixedSize_) {
            restore();
        }
        return false;
    }

private:
    void release()
    {
        released_ = true;
        window_.setMinimumSize(0, 0);
        window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        refusal_.start();
    }
    void restore()
    {
        released_ = false;
        refusal_.stop();
        window_.setFixedSize(fixedSize_);
        if (handle_.windowStates() & kLarge)
            handle_.setWindowStates(handle_.windowStates() & ~kLarge);
    }

    QWidget &window_;
    QWindow &handle_;
    const QSize fixedSize_;
    QTimer refusal_;
    bool released_ = false;
};

} // namespace

void keepNormalState(QWidget &window)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    window.winId();  // the native window, so that its state can be watched
    new NormalStateKeeper(window, *window.windowHandle());
}
