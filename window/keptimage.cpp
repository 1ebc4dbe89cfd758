#include "keptimage.h"

#include "render.h"

#include <QPaintEvent>
#include <QPainter>

KeptImage::KeptImage(QWidget *parent) : QWidget(parent) {}

KeptPicture &KeptImage::pictureForWriting()
{
    if (picture_.isNull())
        picture_ = KeptPicture(kDefaultPictureSize);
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
