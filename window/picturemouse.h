#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QWidget;

// What the mouse does on the picture, as requests in the picture's pixels:
// the wheel zooms about the pointer (high-resolution wheels and touchpads
// collected into whole notches), a drag with the left button moves the
// picture, the right button or the Menu key asks for the picture's menu,
// and the mouse's back and forward buttons, anywhere on the window, step
// through the views drawn.
class PictureMouse : public QObject
{
    Q_OBJECT

public:
    // Watches picture, and window for the back and forward buttons.
    PictureMouse(QWidget *picture, QWidget *window);

signals:
    // notches > 0 zooms in, < 0 out.
    void wheeled(int notches, QPointF at);
    // The picture followed the pointer this far while the button is down,
    // and where it was let go.
    void dragging(QPoint by);
    void dragged(QPointF by);
    void menuAsked(QPoint globalAt, QPointF at);
    void backAsked();
    void forwardAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pictureEvent(QEvent *event);

    QWidget *picture_;
    QWidget *window_;
    int wheelRemainder_ = 0;  // eighths of a degree short of a notch
    bool pressed_ = false;
    QPointF pressedAt_;
};
