#include "view/common/FrameManager.h"

#include "view/MainWindow.h"
#include "view/common/FrameBase.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

FrameManager *FrameManager::instance()
{
    static FrameManager *manager = new FrameManager;
    return manager;
}

void FrameManager::addFrame(FrameBase *frame)
{
    if (frames_.isEmpty())
        QCoreApplication::instance()->installEventFilter(this);
    frames_.append(frame);
}

void FrameManager::removeFrame(FrameBase *frame)
{
    frames_.removeOne(frame);
    if (frames_.isEmpty())
        QCoreApplication::instance()->removeEventFilter(this);
}

void FrameManager::restoreFrames(bool restore)
{
    // A frame may be destroyed by another one's visibility change during the walk.
    QList<QPointer<FrameBase>> frames;
    for (FrameBase *frame : qAsConst(frames_))
        frames.append(frame);
    for (const QPointer<FrameBase> &frame : qAsConst(frames)) {
        if (frame && frame->isTopLevelWindow())
            frame->restoreVisible(restore);
    }
}

void FrameManager::notifyFrames(bool notify)
{
    QList<QPointer<FrameBase>> frames;
    for (FrameBase *frame : qAsConst(frames_))
        frames.append(frame);
    for (const QPointer<FrameBase> &frame : qAsConst(frames)) {
        if (frame && frame->isTopLevelWindow())
            frame->frameNotify(notify);
    }
}

bool FrameManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange)
        return false;
    // Looked up at each change, not kept from the first frame: frames made before the main window
    // would otherwise never come back after its minimise, and a kept pointer dangles once it is gone.
    const MainWindow *mainWindow = MainWindow::instance();
    if (mainWindow && watched == mainWindow && int(mainWindow->windowState()) != int(Qt::WindowMinimized))
        restoreFrames(true);
    return false;
}
