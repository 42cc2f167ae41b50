/*
 * Loads the picture given to setImage, requests a repaint and draws it stretched over the frame on
 * each paint.
 */
#include "view/common/NinePatchFrame.h"

#include <QPainter>

NinePatchFrame::NinePatchFrame(QWidget *parent)
    : QFrame(parent)
{
}

void NinePatchFrame::setImage(const QString &path)
{
    background_.load(path);
    update();
}

void NinePatchFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (background_.isNull())
        return;
    QPainter painter(this);
    background_.paint(painter, size(), "NinePatchFrame::paintEvent:");
}
