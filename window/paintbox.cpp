/*
 * Holds the picture in an ARGB32 image, transparent until drawn, and paints the asked-for area
 * straight from it, or moved by the drag offset over the window's colour.
 */
#include "paintbox.h"

#include "render.h"

#include <QPaintEvent>
#include <QPainter>

PaintBox::PaintBox(QWidget *parent)
    : QWidget(parent), pixels_(kDefaultPictureSize, kDefaultPictureSize, QImage::Format_ARGB32)
{
    pixels_.fill(Qt::transparent);
}

void PaintBox::setOffset(QPoint offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    update();
}

void PaintBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // With no offset each screen pixel matches its image pixel, so only the dirty rectangle is
    // copied.
    if (offset_.isNull()) {
        painter.drawImage(area, pixels_, area);
        return;
    }
    painter.fillRect(area, palette().window());
    painter.setClipRect(area);
    painter.drawImage(offset_, pixels_);
}
