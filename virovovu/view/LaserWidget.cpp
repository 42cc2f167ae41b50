#include "view/LaserWidget.h"

#include <QPainter>

LaserWidget::LaserWidget(QWidget *parent)
    : QWidget(parent), m_picture(QStringLiteral(":/ico/images/ico_laser_pen_show.png"))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(Side, Side);
}

void LaserWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget's own rectangle: its geometry is in parent coordinates and would miss it once moved.
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(255, 255, 255, 1));
    painter.drawPixmap(0, 0, m_picture);
}
