/*
 * Stretches the picture to the widget's current width and height on each paint, so its proportions
 * follow the row and not the image.
 */
#include "view/common/widgets/CustomListWidgetItem.h"

#include <QPainter>
#include <QPixmap>

CustomListWidgetItem::CustomListWidgetItem(QWidget *parent)
    : QWidget(parent)
{
}

void CustomListWidgetItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, width(), height(), QPixmap(QStringLiteral(":/bkg/images/login-bg.png")));
}
