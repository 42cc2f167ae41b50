/*
 * Paints two shadow images at fixed offsets, the lower one on request, and lets mouse input
 * through.
 */
#include "modules/tab-bar/TabBarShadow.h"

#include <QPainter>

TabBarShadow::TabBarShadow(QWidget *parent)
    : QWidget(parent)
    , upper_(QStringLiteral(":/icon/images/tab_bar_shadow_up.png"))
    , lower_(QStringLiteral(":/icon/images/tab_bar_shadow_down.png"))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TabBarShadow::setShowBottomShadow(bool show)
{
    if (show == showLower_)
        return;
    showLower_ = show;
    update();
}

void TabBarShadow::paintEvent(QPaintEvent *)
{
    // If either image is missing, neither is drawn.
    if (upper_.isNull() || lower_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 27, upper_);
    // The lower image ends 51 pixels above the bottom edge: at height 500, one 20 high starts at
    // 429.
    if (showLower_)
        painter.drawImage(0, height() - 51 - lower_.height(), lower_);
}
