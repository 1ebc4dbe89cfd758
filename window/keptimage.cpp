/*
 * KeptImage creates its picture, kDefaultPictureSize on each side, the first time a writer asks,
 * then hands out that same picture. It repaints only the damaged rectangle from it. Before that,
 * nothing is painted.
 */
#include "keptimage.h"

#include "render.h"

#include <QPaintEvent>
#include <QPainter>

#include <new>

KeptImage::KeptImage(QWidget *parent) : QWidget(parent) {}

KeptPicture &KeptImage::pictureForWriting()
{
    if (picture_.isNull()) {
        picture_ = KeptPicture(kDefaultPictureSize, kDefaultPictureSize);
        // Ends the render with the error box rather than drawing into nothing.
        if (picture_.isNull())
            throw std::bad_alloc();
    }
    return picture_;
}

void KeptImage::paintEvent(QPaintEvent *event)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area, picture_.image(), area);
}
