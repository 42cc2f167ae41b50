/*
 * Holds one slide image and paints it scaled to fit, centred on black.
 */
#include "docmanager/ppt/PPTShowView.h"

#include <QPainter>

PPTShowView::PPTShowView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("screenClass"));
    // Qt then skips clearing the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PPTShowView::setSlide(const QImage &slide)
{
    slide_ = slide;
    update();
}

void PPTShowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (slide_.isNull())
        return;
    QRect target(QPoint(0, 0), slide_.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.drawImage(target, slide_);
}
