/*
 * Keeps each frame registered with the manager for its lifetime, and filters visibility requests
 * and hover events. A top-level frame records the visibility asked for before deciding whether to
 * apply it, so a show refused while the main window is minimised can be made good by
 * restoreVisible.
 */
#include "view/common/FrameBase.h"

#include "view/MainWindow.h"
#include "view/common/FrameManager.h"

#include <QCursor>

FrameBase::FrameBase(QWidget *parent)
    : QFrame(parent)
{
    FrameManager::instance()->addFrame(this);
}

FrameBase::~FrameBase()
{
    FrameManager::instance()->removeFrame(this);
}

void FrameBase::setTopLevelWindow(bool topLevel, bool stayOnTop)
{
    topLevelWindow_ = topLevel;
    stayOnTop_ = stayOnTop;
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // Changing the window flags hides a widget that is already showing, so show the frame after
    // this call.
    setWindowFlags(flags);
}

bool FrameBase::isTopLevelWindow() const
{
    return topLevelWindow_;
}

void FrameBase::setHoverTracking(bool on)
{
    hoverTracking_ = on;
}

void FrameBase::forwardEnterEvent(QEvent *event)
{
    enterEvent(event);
}

void FrameBase::forwardLeaveEvent(QEvent *event)
{
    leaveEvent(event);
}

void FrameBase::setVisible(bool visible)
{
    if (topLevelWindow_) {
        wantedVisible_ = visible;
        const MainWindow *mainWindow = MainWindow::instance();
        if (visible && (windowFlags() & Qt::Window) && mainWindow && mainWindow->isMinimized())
            return;
    }
    QFrame::setVisible(visible);
}

void FrameBase::mouseEnter()
{
}

void FrameBase::mouseLeave()
{
}

void FrameBase::restoreVisible(bool restore)
{
    // setVisible overwrites the remembered wish, so it is saved and put back. Otherwise hiding a
    // wanted frame would record false, and the later restore would leave it hidden.
    const bool wanted = wantedVisible_;
    setVisible(restore ? wanted : false);
    wantedVisible_ = wanted;
}

void FrameBase::frameNotify(bool)
{
}

void FrameBase::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
}

void FrameBase::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    if (hoverTracking_ && !mouseInside_) {
        mouseInside_ = true;
        mouseEnter();
    }
}

void FrameBase::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    if (!hoverTracking_ || !mouseInside_)
        return;
    // A leave towards a child window arrives while the cursor is still over the frame.
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos()))
        return;
    // Cleared only on a real exit, so returning from a child does not call mouseEnter again.
    mouseInside_ = false;
    mouseLeave();
}
