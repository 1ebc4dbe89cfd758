#include "startupprobe.h"

#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// Runs then once the window's first expose has been handled, that is after
// its first paint reached the display connection.
class OnFirstExpose : public QObject {
public:
    OnFirstExpose(QWindow *window, std::function<void()> then)
        : QObject(window), window_(window), then_(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !fired_) {
            fired_ = true;
            QTimer::singleShot(0, window_, then_);
        }
        return false;
    }

private:
    QWindow *window_;
    std::function<void()> then_;
    bool fired_ = false;
};

// Without tearing anything down: what is measured ends here.
[[noreturn]] void leave() { std::_Exit(0); }

void whenFirstShown(QWidget &window, std::function<void()> then)
{
    window.winId();  // creates the native window to watch
    new OnFirstExpose(window.windowHandle(), std::move(then));
}

} // namespace

void exitWhenShown(QWidget &window)
{
    whenFirstShown(window, leave);
}

void armStartupProbe(QWidget &window, const StartupProbeControls &controls)
{
    const QByteArray when = qgetenv("DEDAREZAVA_EXIT_WHEN");
    if (when == "shown") {
        exitWhenShown(window);
    } else if (when == "drawn") {
        whenFirstShown(window, [controls] {
            controls.detailSwitch->setChecked(true);
            controls.keepSwitch->setChecked(true);
            controls.drawButton->click();
            leave();
        });
    }
}
