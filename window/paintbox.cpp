#include "paintbox.h"

#include "render.h"

#include <QPaintEvent>
#include <QPainter>

PaintBox::PaintBox(QWidget *parent)
    : QWidget(parent), pixels_(kDefaultPictureSize, kDefaultPictureSize, QImage::Format_ARGB32)
{
    pixels_.fill(Qt::transparent);
}

void PaintBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area, pixels_, area);
}
