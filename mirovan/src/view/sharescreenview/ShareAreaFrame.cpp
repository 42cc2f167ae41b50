#include "view/sharescreenview/ShareAreaFrame.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>

ShareAreaFrame::ShareAreaFrame(QWidget *parent, int border)
    : AdjustSizeAbleFramelessBaseWidget(parent)
    , border_(border)
{
}

void ShareAreaFrame::emitShareAreaChangedSignal()
{
    const QRect rect = shareRect();
    qInfo().noquote() << logName() + QStringLiteral("::emitShareAreaChangedSignal:") << rect;
    if (rect != lastShareRect_) {
        lastShareRect_ = rect;
        announceShareArea(rect);
    }
    emitOnMove_ = true;
}

void ShareAreaFrame::sendAreaIfChanged(const char *event)
{
    const QRect rect = shareRect();
    if (rect == lastShareRect_ || !emitOnMove_)
        return;
    qInfo().noquote() << logName() + QStringLiteral("::%1:").arg(QLatin1String(event)) << rect;
    lastShareRect_ = rect;
    emitOnMove_ = false;
    announceShareArea(rect);
}

void ShareAreaFrame::enterFullScreen()
{
    if (isFullScreen()) {
        setVisible(true);
        return;
    }
    normalGeometry_ = geometry();
    // The screen's rectangle at once, so the area sent next is the full screen's even before
    // (or without) the window manager's answer.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    // Full screen before the window is first shown: X reads the state of a new window back from
    // what was written when it was mapped, and a state set just after would be lost again.
    AdjustSizeAbleFramelessBaseWidget::showFullScreen();
}

void ShareAreaFrame::leaveFullScreen()
{
    setVisible(true);
    if (!isFullScreen())
        return;
    AdjustSizeAbleFramelessBaseWidget::showNormal();
    // Without a window manager nothing gives the old geometry back.
    if (normalGeometry_.isValid())
        setGeometry(normalGeometry_);
}

void ShareAreaFrame::updateMask()
{
    const int border = border_;
    QRegion region(rect());
    region -= QRegion(rect().adjusted(border, border, -border, -border));
    if (QWidget *bar = headBarWidget())
        region += QRegion(bar->geometry());
    setMask(region);
}

void ShareAreaFrame::mousePressEvent(QMouseEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emitOnMove_ = false;
}

void ShareAreaFrame::resizeEvent(QResizeEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::resizeEvent(event);
    if (QWidget *bar = headBarWidget())
        bar->move((width() - bar->width()) / 2, 0);
    updateMask();
    sendAreaIfChanged("resizeEvent");
}

void ShareAreaFrame::moveEvent(QMoveEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::moveEvent(event);
    sendAreaIfChanged("moveEvent");
}
