#include "modules/watermark/WatermarkFrame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

WatermarkFrame::WatermarkFrame(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
}

void WatermarkFrame::setWatermark(const QString &text, int seconds)
{
    text_ = text;
    if (timerId_)
        killTimer(timerId_);
    timerId_ = seconds > 0 ? startTimer(seconds * 1000) : 0;
    moveText();
}

void WatermarkFrame::moveText()
{
    // The four quarters in turn, so that the text visits every part of the picture.
    const QSize textSize = QFontMetrics(font()).size(Qt::TextSingleLine, text_);
    const int x = (step_ % 2) ? width() / 2 : 20;
    const int y = (step_ / 2 % 2) ? height() / 2 : 20 + textSize.height();
    origin_ = QPoint(qMax(0, qMin(x, width() - textSize.width())), y);
    ++step_;
    update();
}

void WatermarkFrame::paintEvent(QPaintEvent *)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QColor(255, 255, 255, 70));
    painter.drawText(origin_, text_);
}

void WatermarkFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId_)
        moveText();
}
