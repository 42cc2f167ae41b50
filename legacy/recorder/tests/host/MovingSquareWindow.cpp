/*
 * Repaints on a 20 ms timer and derives the square's place from elapsed time, so late paints do
 * not slow it.
 */
#include "MovingSquareWindow.h"

#include <QPainter>

MovingSquareWindow::MovingSquareWindow()
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock.start();
    m_repaint.setInterval(20);
    QObject::connect(&m_repaint, &QTimer::timeout, this, [this] { update(); });
    m_repaint.start();
}

int MovingSquareWindow::squareLeftAt(qint64 ms) const
{
    // At width 402 the travel is 338: 9000 ms give 360, wrapped to 22. The minimum of 1 avoids a
    // modulo by zero.
    const int travel = qMax(1, width() - kSquare);
    return int(kSpeed * double(ms) / 1000.0) % travel;
}

void MovingSquareWindow::paintEvent(QPaintEvent *)
{
    m_paintedMs = m_clock.elapsed();
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(QRect(squareLeftAt(m_paintedMs), kSquareTop, kSquare, kSquare), Qt::white);
    p.fillRect(QRect(0, height() - kBarHeight - 8, width(), kBarHeight), QColor(255, 0, 0));
}
