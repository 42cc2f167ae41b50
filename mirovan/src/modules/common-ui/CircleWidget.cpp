/*
 * Draws an image stretched over the widget and turns it by an angle that a timer advances. The
 * timer slot changes the angle and requests a repaint; paintEvent applies the angle while rotation
 * is on.
 */
#include "modules/common-ui/CircleWidget.h"

#include <QPainter>
#include <QTimer>

CircleWidget::CircleWidget(QWidget *parent)
    : QWidget(parent)
{
}

CircleWidget::~CircleWidget()
{
    if (timer_)
        timer_->stop();
}

void CircleWidget::setImage(const QString &path)
{
    if (path.isEmpty())
        return;
    image_ = std::make_unique<QImage>(path);
    update();
}

void CircleWidget::setRotating(bool rotating)
{
    if (rotating) {
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setInterval(50);
            connect(timer_, &QTimer::timeout, this, &CircleWidget::onTimeout);
        }
        timer_->start();
    }
    rotating_ = rotating;
}

void CircleWidget::onTimeout()
{
    // Tested before the step, so the angle runs 10, 20 up to 360 and then 10 again.
    if (angle_ == 360)
        angle_ = 0;
    angle_ += 10;
    update();
}

void CircleWidget::paintEvent(QPaintEvent *event)
{
    if (image_) {
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (rotating_) {
            const int cx = width() / 2;
            const int cy = height() / 2;
            // Painter rotation turns about the origin, so the origin is moved to the centre and
            // back again afterwards.
            painter.translate(cx, cy);
            painter.rotate(angle_);
            painter.translate(-cx, -cy);
        }
        painter.drawImage(rect(), *image_);
    }
    QWidget::paintEvent(event);
}
