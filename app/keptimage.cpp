/*
 * Shows the kept picture. pictureForWriting creates a white 200 x 200 image on first use, and
 * paintEvent draws only the area being repainted.
 */
#include "keptimage.h"

#include <QPaintEvent>
#include <QPainter>

KeptImage::KeptImage(QWidget *parent) : QWidget(parent) {}

QImage &KeptImage::pictureForWriting()
{
    if (picture_.isNull()) {
        picture_ = QImage(200, 200, QImage::Format_RGB888);
        picture_.fill(Qt::white);
    }
    return picture_;
}

void KeptImage::paintEvent(QPaintEvent *event)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area, picture_, area);
}
