/*
 * Reports the pointer entering or leaving the overlay through one signal, true for in and false
 * for out, and brings the window to the front on a mouse press.
 */
#include "view/previewframe/VideoForegroundFrame.h"

VideoForegroundFrame::VideoForegroundFrame(QWidget *parent)
    : FrameBase(parent)
{
    setObjectName(QStringLiteral("VideoForegroundFrame"));
    setHoverTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
}

void VideoForegroundFrame::mouseEnter()
{
    emit signal_enter(true);
}

void VideoForegroundFrame::mouseLeave()
{
    emit signal_enter(false);
}

void VideoForegroundFrame::mousePressEvent(QMouseEvent *event)
{
    FrameBase::mousePressEvent(event);
    raise();
}
