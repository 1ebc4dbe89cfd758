#include "picturemouse.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

// One notch of a classic wheel, in the eighths of a degree Qt counts.
constexpr int kNotch = 120;

} // namespace

PictureMouse::PictureMouse(QWidget *picture, QWidget *window)
    : QObject(picture), picture_(picture), window_(window)
{
    picture_->installEventFilter(this);
    window_->installEventFilter(this);
}

bool PictureMouse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picture_ && pictureEvent(event))
        return true;
    // The back and forward buttons wherever on the window; a control that
    // has no use for them passes them on up to it.
    // The Menu key on a control with no menu of its own (a button, a
    // switch) opens the picture's, about its centre: from the keyboard alone.
    if (watched == window_ && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        const QPointF centre(picture_->width() / 2.0, picture_->height() / 2.0);
        emit menuAsked(picture_->mapToGlobal(centre.toPoint()), centre);
        return true;
    }
    if (watched == window_ && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::BackButton) {
            emit backAsked();
            return true;
        }
        if (press->button() == Qt::ForwardButton) {
            emit forwardAsked();
            return true;
        }
    }
    return false;
}

bool PictureMouse::pictureEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        wheelRemainder_ += wheel->angleDelta().y();
        const int notches = wheelRemainder_ / kNotch;
        wheelRemainder_ -= notches * kNotch;
        if (notches != 0)
            emit wheeled(notches, wheel->position());
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::BackButton || press->button() == Qt::ForwardButton) {
            emit press->button() == Qt::BackButton ? backAsked() : forwardAsked();
            return true;
        }
        if (press->button() != Qt::LeftButton)
            return false;
        pressed_ = true;
        pressedAt_ = press->position();
        return false;  // the picture still takes the focus
    }
    case QEvent::MouseMove: {
        if (!pressed_)
            return false;
        const auto *move = static_cast<QMouseEvent *>(event);
        emit dragging((move->position() - pressedAt_).toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() != Qt::LeftButton || !pressed_)
            return false;
        pressed_ = false;
        const QPointF by = release->position() - pressedAt_;
        emit dragging(QPoint());
        // A click without movement changes nothing.
        if (!by.isNull())
            emit dragged(by);
        return true;
    }
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        QPointF at = menu->pos();
        if (menu->reason() != QContextMenuEvent::Mouse) {
            // From the keyboard: where the pointer is, if it is over the
            // picture, else its centre.
            const QPoint pointer = picture_->mapFromGlobal(QCursor::pos());
            at = picture_->rect().contains(pointer)
                     ? QPointF(pointer)
                     : QPointF(picture_->width() / 2.0, picture_->height() / 2.0);
        }
        emit menuAsked(picture_->mapToGlobal(at.toPoint()), at);
        return true;
    }
    default:
        return false;
    }
}
