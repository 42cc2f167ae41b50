/*
 * Draws a fixed 24 by 15 badge: the nine-patch picture first, then the count in white over it,
 * with a repaint requested by a changed count.
 */
#include "view/classreward/ClassRewardStatusView.h"

#include <QPainter>

ClassRewardStatusView::ClassRewardStatusView(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), background_(QStringLiteral(":/icon/images/icon_reward_count.png"))
{
    setFixedSize(24, 15);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("ClassRewardStatusView { color: white; font-size:12px; }"));
}

void ClassRewardStatusView::setCount(int count)
{
    if (count == count_)
        return;
    count_ = count;
    update();
}

void ClassRewardStatusView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    background_.paint(painter, size(), "ClassRewardStatusView::paintEvent:");
    painter.setPen(Qt::white);
    // Five pixels stay free on each side, which leaves 24 - 10 = 14 for the digits.
    painter.drawText(QRect(5, 0, width() - 10, height()), Qt::AlignCenter, QString::number(count_));
}
