/*
 * Rounds the frame's corners by rebuilding the widget mask from the current size at each paint.
 */
#include "view/cloudbox/RyCloudBoxFrame.h"

#include <QBitmap>
#include <QPainter>

RyCloudBoxFrame::RyCloudBoxFrame(QWidget *parent)
    : CloudBoxFrame(parent)
{
}

void RyCloudBoxFrame::paintEvent(QPaintEvent *event)
{
    CloudBoxFrame::paintEvent(event);
    QBitmap mask(size());
    // Black bits of a mask stay visible and white ones are cut away.
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(mask.rect(), 4, 4, Qt::AbsoluteSize);
    setMask(mask);
}
