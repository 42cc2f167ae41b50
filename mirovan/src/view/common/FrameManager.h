#pragma once
// The process-wide list of live FrameBase frames. The client's own minimise hides the top-level
// ones; when the main window's state changes back from minimised they are shown again if they
// were visible before.
#include <QList>
#include <QObject>

class FrameBase;

class FrameManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted. Main thread only.
    static FrameManager *instance();

    void addFrame(FrameBase *frame);
    void removeFrame(FrameBase *frame);
    // Calls FrameBase::restoreVisible on every top-level frame, in registration order.
    void restoreFrames(bool restore);
    void notifyFrames(bool notify);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrameManager() = default;

    QList<FrameBase *> frames_; // not owned
};
